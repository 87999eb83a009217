#!/usr/bin/python3
"""Builds Quorvast's web site: one folder of static files for any web host.

It holds the pages (site_pages.py), the downloads of this release and of
every earlier one with their sums under download/VERSION/, the web page
itself under try/ (unpacked from the release's own web zip), the licence
and the changelog as text; with GPG_KEY (the key that signed the release
folder) the signed apt repository (site_apt.py); and the winget
manifests (site_winget.py).

Releases accumulate and a published one never changes: PREVIOUS_SITE, a
copy of the site as last published, is checked as a stranger would check
it before this release joins it (site_history.py), and refused, in one
line naming what is wrong, when it is incomplete or damaged, when this
version is published already with other files or is older than the
newest, or when an unsigned release would follow a signed one. A first
release says so: PREVIOUS_SITE=none.

It publishes the release folder as make dist left it and builds into a
fresh folder, put in place only once the whole site is built and signed:
a failure or an interruption leaves the last site as it was, and no
temporary folder. The same inputs give the same bytes: nothing depends on
the time, the machine or the order a folder lists its files in.

usage: make_site.py SITE_DIR --previous DIR|none   (from the top of the
tree, after make dist; make site runs it, PREVIOUS_SITE=DIR for --previous)
"""
import argparse
import glob
import os
import shutil
import signal
import sys
import tempfile
import zipfile


def interrupted(number, _):
    sys.exit("make site: interrupted (%s); the site is the last whole one" % signal.Signals(number).name)


# Before the site's own modules load, which takes a moment: a Ctrl-C at
# any time is one line.
signal.signal(signal.SIGTERM, interrupted)
signal.signal(signal.SIGINT, interrupted)

from site_apt import apt_repository  # noqa: E402
from site_history import INDEX, checked_release, earlier_releases  # noqa: E402
from site_pages import write_pages  # noqa: E402
from site_tools import VERSION, Refusal, is_signed, run, version_key  # noqa: E402
from site_winget import winget_manifests  # noqa: E402

STATIC = (("packaging/site.css", "site.css"), ("doc/diameters.svg", "diameters.svg"),
          ("doc/diameters.svg", "doc/diameters.svg"), ("LICENSE", "LICENSE.txt"),
          ("CHANGELOG.md", "changelog.txt"), ("resources/favicon.ico", "favicon.ico"),
          ("resources/quorvast-32.png", "resources/quorvast-32.png"))


def downloads(site, dist, earlier, previous):
    """download/: the release folder, every earlier release's files, and
    each release's sums under download/VERSION/, where the next site looks."""
    download = os.path.join(site, "download")
    shutil.copytree(dist, download)
    folders = {version: folder for version, (folder, _) in earlier.items()}
    folders[VERSION] = dist
    for version, (_, release) in earlier.items():
        for _, name in release:
            shutil.copyfile(os.path.join(previous, "download", name), os.path.join(download, name))
    for version, folder in folders.items():
        os.makedirs(os.path.join(download, version))
        for name in ("SHA256SUMS", "SHA256SUMS.asc"):
            if os.path.exists(os.path.join(folder, name)):
                shutil.copyfile(os.path.join(folder, name), os.path.join(download, version, name))
    with open(os.path.join(download, INDEX), "w") as index:
        index.write("".join(version + "\n" for version in sorted(folders, key=version_key, reverse=True)))
    if is_signed(dist) and os.environ.get("GPG_KEY"):  # by the key that signed the release; without it, apt refuses
        run("gpg", "--batch", "--yes", "--local-user", os.environ["GPG_KEY"], "--armor", "--detach-sign",
            "--output", os.path.join(download, INDEX + ".asc"), os.path.join(download, INDEX))


def publish(site, dist, sums, earlier, previous):
    """The whole site into the empty folder `site`."""
    downloads(site, dist, earlier, previous)
    with zipfile.ZipFile("dist/quorvast-%s-web.zip" % VERSION) as page:  # the release's page, as shipped
        page.extractall(site)
    os.rename(os.path.join(site, "quorvast-%s-web" % VERSION), os.path.join(site, "try"))
    for source, target in STATIC:
        os.makedirs(os.path.dirname(os.path.join(site, target)), exist_ok=True)
        shutil.copyfile(source, os.path.join(site, target))
    debs = [name for release in [sums] + [release for _, release in earlier.values()]
            for _, name in release if name.endswith(".deb")]
    apt = apt_repository(site, debs)
    winget_manifests(site, previous)
    write_pages(site, dist, sums, earlier, apt)


def served_as_built(site):
    """Every folder 0755 and every file 0644, the top folder too (made 0700
    as a temporary one), so that a web server running as another user can
    read all of it, whatever the builder's umask."""
    os.chmod(site, 0o755)
    for folder, folders, files in os.walk(site):
        for name in folders:
            os.chmod(os.path.join(folder, name), 0o755)
        for name in files:
            os.chmod(os.path.join(folder, name), 0o644)


def put_in_place(fresh, site):
    """The new site under the site's name, by two renames that no signal
    parts; a site that an earlier run's interruption left aside (killed
    between them) comes back first."""
    old = fresh + ".old"
    signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGINT, signal.SIGTERM})
    if os.path.exists(site):
        os.rename(site, old)
    os.rename(fresh, site)
    signal.pthread_sigmask(signal.SIG_UNBLOCK, {signal.SIGINT, signal.SIGTERM})
    shutil.rmtree(old, ignore_errors=True)


def restore_left_aside(site):
    left = sorted(glob.glob(os.path.join(os.path.dirname(site), ".site-*.old")), key=os.path.getmtime)
    if left and not os.path.exists(site):
        os.rename(left[-1], site)
        print("make site: %s put back in place, as an interrupted run left it aside" % site, file=sys.stderr)


def os_error(error):
    """One line for a failed system call: what failed, and where."""
    if isinstance(error, shutil.Error):  # a copy of many files: the first that failed, and where
        return error.args[0][0][2]
    where = " ".join(str(name) for name in (error.filename, error.filename2) if name)
    return "%s%s" % (error.strerror or error, ": " + where if where else "")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("site", help="the folder to build the site in (replaced once it is whole)")
    parser.add_argument("--previous", default="",
                        help="a copy of the site as last published, whose releases stay; none for a first release")
    options = parser.parse_args()
    site = os.path.abspath(options.site)
    fresh = None
    try:
        os.makedirs(os.path.dirname(site), exist_ok=True)
        restore_left_aside(site)
        fresh = tempfile.mkdtemp(prefix=".site-", dir=os.path.dirname(site))
        sums = checked_release("dist")
        previous = "none" if options.previous == "none" else options.previous and os.path.abspath(options.previous)
        earlier = earlier_releases(previous, "dist", sums)
        publish(fresh, "dist", sums, earlier, None if previous == "none" else previous)
        served_as_built(fresh)
        put_in_place(fresh, site)
    except (Refusal, OSError) as error:
        sys.exit("make site: %s" % (error if isinstance(error, Refusal) else os_error(error)))
    finally:
        if fresh:
            shutil.rmtree(fresh, ignore_errors=True)


if __name__ == "__main__":
    main()
