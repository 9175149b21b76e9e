"""The Debian package: `cpack -G DEB` on the program's own build makes a package that depends on
the engine libraries the program opens at run time, from the release that has every entry point
it opens, beside what the linker found; recommends a font for the Japanese captions, a General
MIDI sound font, Qt's Wayland platform and Qt's Japanese translation; and holds the program
(hardened), its desktop entry, icons, AppStream metainfo, manual page, copyright file and
changelog. lintian finds no error and no warning in it; the metainfo passes `appstreamcli
validate`; the changelog, the metainfo's latest release and the package agree on the version.
Unpacked over its install folder and run there as root, where it could write beside itself, the
program keeps set.ini and Plist.m3u in the per-user folder."""

import glob
import gzip
import os
import re
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ET

sys.path[:0] = [os.path.dirname(os.path.abspath(__file__)),
                os.path.dirname(os.path.dirname(os.path.abspath(__file__)))]
import pelumo_screen as ps  # noqa: E402
import test_install as ti  # noqa: E402

# Debian 12's packages of the engine libraries, which no linker sees.
ENGINE_PACKAGES = ("libmpv2", "libfluidsynth3")
# Each of these must be offered by one alternative group of Recommends.
RECOMMENDED = ("fonts-noto-cjk", "timgm6mb-soundfont", "qt6-wayland", "qt6-translations-l10n")
HOMEPAGE = "https://github.com/pelumo/pelumo"
OPTIMISED = ("Release", "RelWithDebInfo", "MinSizeRel")


def relations(field):
    """A Depends or Recommends field as a list of alternative groups, each a list of package
    names (versions and architecture qualifiers dropped)."""
    groups = []
    for group in field.split(","):
        names = [re.sub(r"[\s(:].*", "", alt.strip()) for alt in group.split("|")]
        if any(names):
            groups.append(names)
    return groups


def minimum_versions(field):
    """{package: version} of the relations of a field that name a package alone with '>='."""
    found = {}
    for group in field.split(","):
        m = re.fullmatch(r"\s*([a-z0-9][a-z0-9.+-]*)\s*\(>=\s*([^)\s]+)\s*\)\s*", group)
        if m:
            found[m.group(1)] = m.group(2)
    return found


def version_at_least(a, b):
    return subprocess.run(["dpkg", "--compare-versions", a, "ge", b]).returncode == 0


def installed_version(package):
    done = subprocess.run(["dpkg-query", "-W", "-f=${Version}", package], capture_output=True,
                          text=True)
    return done.stdout.strip() if done.returncode == 0 else None


def symbol_minimums(package):
    """{symbol: the package version that first had it}, from the package's symbols file."""
    done = subprocess.run(["dpkg-query", "--control-path", package, "symbols"],
                          capture_output=True, text=True)
    table = {}
    for path in done.stdout.split():
        with open(path, encoding="utf-8") as f:
            for line in f:
                m = re.match(r"^ (\S+)@\S+ (\S+)", line)
                if m:
                    table[m.group(1)] = m.group(2)
    return table


def binary_strings(path):
    with open(path, "rb") as f:
        return {m.decode() for m in re.findall(rb"[A-Za-z_][A-Za-z0-9_]{3,}(?=\0)", f.read())}


def cache_value(build, name):
    with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8") as f:
        for line in f:
            if line.startswith(name + ":"):
                return line.split("=", 1)[1].strip()
    return None


def build_package(s, build, prefix=None):
    """The build's package; with 'prefix', the same files installed under that prefix instead."""
    out = os.path.join(s.root, "package" if prefix is None else "package-" + prefix.strip("/"))
    extra = [] if prefix is None else ["-D", f"CPACK_PACKAGING_INSTALL_PREFIX={prefix}"]
    done = subprocess.run(["cpack", "--config", os.path.join(build, "CPackConfig.cmake"),
                           "-G", "DEB", "-B", out] + extra, capture_output=True, text=True,
                          timeout=240)
    s.expect(done.returncode == 0, "cpack -G DEB to succeed", (done.stdout + done.stderr)[-3000:])
    debs = glob.glob(os.path.join(out, "*.deb"))
    s.expect(len(debs) == 1, "one .deb file", os.listdir(out))
    return debs[0]


def control_field(deb, name):
    return subprocess.run(["dpkg-deb", "-f", deb, name], capture_output=True, text=True,
                          check=True, timeout=60).stdout.strip()


def check_relations(s, deb, program):
    field = control_field(deb, "Depends")
    depends = relations(field)
    flat = {name for group in depends for name in group}
    minimums = minimum_versions(field)
    # The program opens the engine's entry points by name: each name is in the binary, and the
    # version the package asks for must be one that has all of them (and one Debian 12 has).
    names = binary_strings(program)
    for package in ENGINE_PACKAGES:
        s.expect([package] in depends, f"Depends to name {package} on its own", depends)
        asked = minimums.get(package)
        s.expect(asked is not None, f"Depends to give {package} a minimum version", field)
        introduced = {sym: v for sym, v in symbol_minimums(package).items() if sym in names}
        s.expect(introduced, f"entry points of {package} named in the program", sorted(names)[:40])
        newer = {sym: v for sym, v in introduced.items() if not version_at_least(asked, v)}
        s.expect(not newer, f"{package} (>= {asked}) to have every entry point the program opens",
                 newer)
        here = installed_version(package)
        s.expect(here and version_at_least(here, asked),
                 f"the installed {package} {here} to satisfy (>= {asked})", field)
    # dpkg-shlibdeps ran: what the program links is there too.
    for package in ("libqt6widgets6", "libc6"):
        s.expect(package in flat, f"Depends to name {package} (found by dpkg-shlibdeps)",
                 depends)
    recommends = relations(control_field(deb, "Recommends"))
    for package in RECOMMENDED:
        s.expect(any(package in group for group in recommends),
                 f"Recommends to offer {package}", recommends)
    fonts = next((g for g in recommends if "fonts-noto-cjk" in g), [])
    s.expect("fonts-ipafont-gothic" in fonts, "fonts-ipafont-gothic as the CJK font's alternative",
             fonts)
    sound_fonts = next((g for g in recommends if "timgm6mb-soundfont" in g), [])
    s.expect({"fluid-soundfont-gm", "musescore-general-soundfont"} <= set(sound_fonts),
             "the other General MIDI sound fonts as alternatives", sound_fonts)


def check_files(s, deb, prefix):
    listing = subprocess.run(["dpkg-deb", "-c", deb], capture_output=True, text=True,
                             check=True, timeout=60).stdout
    files = {}
    for line in listing.splitlines():
        fields = line.split(None, 5)
        if len(fields) == 6 and not fields[0].startswith("d"):
            files[os.path.normpath(fields[5].split(" -> ")[0]).lstrip("./")] = fields[0]
    top = prefix.strip("/")
    expected = {f"{top}/bin/pelumo",
                f"{top}/share/applications/{ti.DESKTOP_ID}.desktop",
                f"{top}/share/metainfo/{ti.DESKTOP_ID}.metainfo.xml",
                f"{top}/share/man/man1/pelumo.1.gz",
                f"{top}/share/doc/pelumo/copyright",
                f"{top}/share/doc/pelumo/changelog.Debian.gz",
                f"{top}/share/lintian/overrides/pelumo",
                f"{top}/share/icons/hicolor/scalable/apps/pelumo.svg"}
    expected |= {f"{top}/share/icons/hicolor/{n}x{n}/apps/pelumo.png" for n in ti.ICON_SIZES}
    s.expect_eq(sorted(files), sorted(expected), "the files of the package")
    s.expect(files.get(f"{top}/bin/pelumo", "").startswith("-rwxr-xr-x"),
             "an executable program", files.get(f"{top}/bin/pelumo"))


def check_contents(s, root, prefix):
    share = os.path.join(root, prefix.strip("/"), "share")
    metainfo = os.path.join(share, "metainfo", f"{ti.DESKTOP_ID}.metainfo.xml")
    valid = subprocess.run(["appstreamcli", "validate", "--no-net", "--explain", metainfo],
                           capture_output=True, text=True, timeout=60)
    s.expect(valid.returncode == 0, "metainfo that appstreamcli validates",
             (valid.stdout + valid.stderr).strip())
    component = ET.parse(metainfo).getroot()
    s.expect_eq(component.findtext("id"), ti.DESKTOP_ID, "the component id")
    s.expect_eq(component.findtext("launchable[@type='desktop-id']"), f"{ti.DESKTOP_ID}.desktop",
                "the component's desktop entry")
    s.expect_eq(component.findtext("provides/binary"), "pelumo", "the program it provides")

    desktop = os.path.join(share, "applications", f"{ti.DESKTOP_ID}.desktop")
    if shutil.which("desktop-file-validate"):
        valid = subprocess.run(["desktop-file-validate", desktop], capture_output=True, text=True,
                               timeout=60)
        s.expect(valid.returncode == 0 and not valid.stdout.strip(), "a valid desktop entry",
                 valid.stdout.strip())

    with gzip.open(os.path.join(share, "man", "man1", "pelumo.1.gz"), "rt",
                   encoding="utf-8") as f:
        page = f.read()
    s.expect(re.search(r"^\.TH PELUMO 1\b", page, re.M) is not None, "a manual page of section 1",
             page[:200])
    s.expect("ﾌｧｲﾙ(O)" in page and "fonts-noto-cjk" in page,
             "the menus and the font package in the manual page", page[:200])
    if shutil.which("man"):
        shown = subprocess.run(["man", "--warnings", "-l", "-"], input=page, capture_output=True,
                               text=True, env=dict(os.environ, MANWIDTH="80", LANG="C.UTF-8"),
                               timeout=60)
        s.expect(shown.returncode == 0 and not shown.stderr.strip(),
                 "a manual page that man shows without warnings", shown.stderr.strip())


def check_debian_documents(s, deb, root, prefix):
    """The copyright file in Debian's machine-readable format; the changelog's latest entry, the
    metainfo's latest release and the package name one version; the metainfo's homepage is the
    package's."""
    doc = os.path.join(root, prefix.strip("/"), "share", "doc", "pelumo")
    with open(os.path.join(doc, "copyright"), encoding="utf-8") as f:
        copyright_text = f.read()
    s.expect(copyright_text.startswith(
        "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"),
        "a machine-readable copyright file", copyright_text[:200])
    s.expect(re.search(r"^Files: \*\n(?:\S.*\n)*License: GPL-3\+\n", copyright_text, re.M)
             is not None, "every file under GPL-3+ unless named otherwise", copyright_text[:400])
    with gzip.open(os.path.join(doc, "changelog.Debian.gz"), "rt", encoding="utf-8") as f:
        top = f.readline()
    version = control_field(deb, "Version")
    s.expect_eq(top.split(" ")[:2], ["pelumo", f"({version})"], "the changelog's latest entry")
    metainfo = os.path.join(root, prefix.strip("/"), "share", "metainfo",
                            f"{ti.DESKTOP_ID}.metainfo.xml")
    component = ET.parse(metainfo).getroot()
    releases = component.findall("releases/release")
    s.expect(releases, "release entries in the metainfo", ET.tostring(component)[:300])
    s.expect_eq(releases[0].get("version"), version.rsplit("-", 1)[0],
                "the metainfo's latest release")
    s.expect_eq(component.findtext("url[@type='homepage']"), HOMEPAGE, "the metainfo's homepage")
    s.expect_eq(control_field(deb, "Homepage"), HOMEPAGE, "the package's Homepage")


def check_hardening(s, program, build_type):
    """A position-independent program whose relocations are read-only and bound at start-up,
    built with the stack protector and, in an optimised build, with fortified libc calls."""
    dynamic = subprocess.run(["readelf", "-dW", program], capture_output=True, text=True).stdout
    s.expect(re.search(r"\(FLAGS_1\).*\bPIE\b", dynamic) is not None, "a PIE program", dynamic)
    s.expect(re.search(r"\(FLAGS(_1)?\).*\b(BIND_NOW|NOW)\b", dynamic) is not None,
             "bind-now (-z now)", dynamic)
    segments = subprocess.run(["readelf", "-lW", program], capture_output=True, text=True).stdout
    s.expect("GNU_RELRO" in segments, "a read-only relocation segment (-z relro)", segments)
    symbols = subprocess.run(["readelf", "--dyn-syms", "-W", program], capture_output=True,
                             text=True).stdout
    s.expect("__stack_chk_fail" in symbols, "the stack protector's check", "no __stack_chk_fail")
    if build_type in OPTIMISED:
        fortified = set(re.findall(r"\b(__\w+_chk)@", symbols))
        s.expect(fortified, "fortified libc calls (_FORTIFY_SOURCE)", "no __*_chk function")


def check_lintian(s, build, deb, prefix):
    """lintian on the package as Debian lays it out, under /usr: a build for another prefix (the
    developer build's /usr/local) is packed once more under /usr for it."""
    if shutil.which("lintian") is None:
        print("lintian is not installed: the package's lint is left out")
        return
    if prefix != "/usr":
        deb = build_package(s, build, "/usr")
    done = subprocess.run(["lintian", "--fail-on", "error,warning", deb], capture_output=True,
                          text=True, timeout=280)
    tags = [line for line in done.stdout.splitlines() if re.match(r"^[EW]: ", line)]
    s.expect(done.returncode == 0 and not tags, "lintian to find no error and no warning",
             (done.stdout + done.stderr).strip()[-3000:])


def run_from_install_folder(s, root, prefix):
    """Binds the unpacked bin folder over the install folder in a private mount namespace and
    runs the program from there, as root, with the folder writable."""
    if os.geteuid() != 0 or shutil.which("unshare") is None:
        print("not run as root with unshare: the run from the install folder is left out")
        return
    bindir = os.path.join(prefix, "bin")
    if not os.path.isdir(bindir):
        print(f"{bindir} does not exist: the run from the install folder is left out")
        return
    unpacked = os.path.join(root, prefix.strip("/"), "bin")
    script = 'mount --bind "$1" "$2" && shift 2 && exec "$@"'
    launcher = ["unshare", "-m", "--propagation", "private", "sh", "-c", script, "sh", unpacked,
                bindir]
    probe = subprocess.run(["unshare", "-m", "--propagation", "private", "mount", "--bind",
                            unpacked, bindir], capture_output=True, text=True, timeout=60)
    if probe.returncode != 0:
        print("no right to bind a folder here: the run from the install folder is left out: " +
              probe.stderr.strip())
        return
    command = launcher + [os.path.join(bindir, "pelumo")]
    app = ti.start_installed(s, command, s.env)
    window = s.wait_window("Pelumo$")
    files = {}

    def both_made():
        files.update(ti.per_user_files(s.env["HOME"]))
        return len(files) == 2

    s.wait_until(both_made, 10, f"set.ini and Plist.m3u under {s.env['HOME']}")
    config = s.env["XDG_CONFIG_HOME"]
    for name, path in files.items():
        s.expect(path.startswith(config + os.sep), f"{name} in the configuration folder {config}",
                 path)
    ti.close(s, app, window)
    s.expect_eq(os.listdir(unpacked), ["pelumo"], "the files in the install folder")


def test(s):
    ps.need("cpack", "dpkg-deb", "dpkg-shlibdeps", "appstreamcli", "readelf")
    build = os.path.dirname(s.program)
    if not os.path.isfile(os.path.join(build, "CPackConfig.cmake")):
        raise ps.Skipped(f"{build} has no CPack configuration")
    prefix = cache_value(build, "CMAKE_INSTALL_PREFIX")
    s.expect(prefix and os.path.isabs(prefix), "an absolute install prefix in the cache", prefix)
    deb = build_package(s, build)
    check_files(s, deb, prefix)
    root = os.path.join(s.root, "unpacked")
    subprocess.run(["dpkg-deb", "-x", deb, root], check=True, timeout=120)
    program = os.path.join(root, prefix.strip("/"), "bin", "pelumo")
    check_relations(s, deb, program)
    check_hardening(s, program, cache_value(build, "CMAKE_BUILD_TYPE"))
    check_contents(s, root, prefix)
    check_debian_documents(s, deb, root, prefix)
    check_lintian(s, build, deb, prefix)
    run_from_install_folder(s, root, prefix)


if __name__ == "__main__":
    ps.main(test, wm=True, tray=False)
