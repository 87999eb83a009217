// The page's first script: a classic one, not a module, so that it runs
// where the page's modules cannot (opened from a file, in a sandboxed
// frame, in a browser without modules), and at the end of the body, once
// the pane is there but before any module runs. Until page.js
// starts (it removes the HTML's own loading line, #starting), any failure
// to load the page's modules is said in the pane in one sentence, and the
// input stays disabled; once the page runs, it says its own failures.
"use strict";

(function () {
  const SAY = {
    file: "This page works only when opened from a web address (http:// or https://), not from a file on this " +
          "computer: serve its folder with a web server (for example python3 -m http.server in it) and open " +
          "the address that prints.",
    framed: "Quorvast runs only in a window of its own, not inside another site's page: open its address directly.",
    oldBrowser: "This browser is too old to run the page: open it in a current browser.",
    missing: "The page could not be downloaded whole from the server just now: reload the page, or try again later.",
    damaged: "The page arrived damaged or mixed with another release's files: reload the page, or try again later.",
  };
  let said = false;
  const starting = () => document.getElementById("starting");

  function say(sentence, detail) {
    if (said || !starting()) return;  // one sentence, and none once the page runs
    said = true;
    if (detail) console.warn("Quorvast: " + detail);
    const notice = starting();
    notice.removeAttribute("id");
    notice.className = "notice failure";
    notice.textContent = sentence;
  }

  // Failures before the page runs: a module that did not arrive (an error on
  // its script element, seen on the way down) or did not parse or link (a
  // syntax error, an import another release's module lacks).
  window.addEventListener("error", (event) => {
    if (event.target instanceof HTMLScriptElement) say(SAY.missing, "a module of the page: " + event.target.src);
    else if (event.error instanceof SyntaxError) say(SAY.damaged, String(event.error));
  }, true);

  if (location.protocol === "file:") say(SAY.file, "module scripts do not load from a file");
  else if (window.top !== window || self.origin === "null") say(SAY.framed, "the page is inside another page's frame");
  else if (!("noModule" in HTMLScriptElement.prototype)) say(SAY.oldBrowser, "no ES modules");
})();
