#!/usr/bin/env python3
"""Checks the Android project in android/ as far as a machine without the Android SDK can:
the manifest parses and names the activity that exists; the Gradle files are balanced and
their product flavours are exactly the sales channels of the native build; every Java source
that uses no Android API compiles with javac.

Usage: check_android_project.py [--javac PATH]. Exit status 0 when all checks pass.
The checks first prove on small broken inputs that they catch what they look for.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ANDROID = os.path.join(ROOT, "android")
ANDROID_NS = "{http://schemas.android.com/apk/res/android}"


# [Gradle] Groovy's brackets, strings and comments, enough to see structure.

def gradle_structure_errors(text):
    """Unclosed or mismatched brackets and strings, as 'line N: ...' texts."""
    errors, stack = [], []
    pairs = {")": "(", "]": "[", "}": "{"}
    i, line, n = 0, 1, len(text)
    while i < n:
        c = text[i]
        if c == "\n":
            line += 1
        elif text.startswith("//", i):
            while i < n and text[i] != "\n":
                i += 1
            continue
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            if end < 0:
                return errors + ["line %d: comment never closed" % line]
            line += text.count("\n", i, end)
            i = end + 2
            continue
        elif c in "'\"":
            quote = text[i:i + 3] if text[i:i + 3] in ("'''", '"""') else c
            j = i + len(quote)
            while j < n and not text.startswith(quote, j):
                if text[j] == "\\":
                    j += 1
                elif text[j] == "\n" and len(quote) == 1:
                    return errors + ["line %d: string never closed" % line]
                j += 1
            if j >= n:
                return errors + ["line %d: string never closed" % line]
            line += text.count("\n", i, j)
            i = j + len(quote)
            continue
        elif c in "([{":
            stack.append((c, line))
        elif c in ")]}":
            if not stack or stack[-1][0] != pairs[c]:
                errors.append("line %d: '%s' closes nothing open" % (line, c))
            else:
                stack.pop()
        i += 1
    errors += ["line %d: '%s' never closed" % (l, c) for c, l in stack]
    return errors


def block(text, name):
    """The body of the first `name { ... }` block, or None."""
    m = re.search(r"\b%s\s*\{" % re.escape(name), text)
    if not m:
        return None
    depth, i = 1, m.end()
    while i < len(text) and depth:
        depth += {"{": 1, "}": -1}.get(text[i], 0)
        i += 1
    return text[m.end():i - 1]


def flavours(gradle_text):
    """{flavour: (native channel, BuildConfig.CHANNEL)} from the productFlavors block."""
    body = block(gradle_text, "productFlavors")
    if body is None:
        return {}
    out, depth, i = {}, 0, 0
    for m in re.finditer(r"[{}]|\b([A-Za-z_]\w*)\s*\{", body):
        if m.group(0) == "}":
            depth -= 1
        elif m.group(0) == "{":
            depth += 1
        else:
            if depth == 0:
                inner = block(body[m.start():], m.group(1)) or ""
                native = re.search(r"-DCROWDRUN_CHANNEL=([^'\"\s]+)", inner)
                config = re.search(r"buildConfigField\s+'String',\s*'CHANNEL',\s*'\"([^\"]*)\"'",
                                   inner)
                out[m.group(1)] = (native and native.group(1), config and config.group(1))
            depth += 1
    return out


def native_channels():
    text = open(os.path.join(ROOT, "core", "CMakeLists.txt"), encoding="utf-8").read()
    m = re.search(r"CROWDRUN_CHANNEL PROPERTY STRINGS ([^)]*)\)", text)
    return m.group(1).split() if m else []


def flavour_errors(gradle_text, channels):
    found = flavours(gradle_text)
    errors = []
    for name, (native, config) in sorted(found.items()):
        if native is None:
            errors.append("flavour %s passes no -DCROWDRUN_CHANNEL" % name)
        elif native != config:
            errors.append("flavour %s: native channel %s, BuildConfig.CHANNEL %s"
                          % (name, native, config))
    built = sorted(n for n, _ in found.values() if n)
    if built != sorted(channels):
        errors.append("flavours build channels %s, the native build knows %s" % (built, channels))
    return errors


# [Manifest]

def manifest_errors(path, java_root):
    try:
        root = ET.parse(path).getroot()
    except (ET.ParseError, OSError) as e:
        return ["%s does not parse: %s" % (path, e)]
    errors = []
    if root.tag != "manifest":
        errors.append("the root element is <%s>, not <manifest>" % root.tag)
    activities = root.findall("./application/activity")
    launchers = [a for a in activities
                 if any(f.find("action[@%sname='android.intent.action.MAIN']" % ANDROID_NS)
                        is not None for f in a.findall("intent-filter"))]
    if len(launchers) != 1:
        errors.append("%d launcher activities, not 1" % len(launchers))
    for a in activities:
        name = a.get(ANDROID_NS + "name", "")
        source = os.path.join(java_root, *name.split(".")) + ".java"
        if not os.path.exists(source):
            errors.append("activity %s has no source %s" % (name, source))
        elif "extends SDLActivity" not in open(source, encoding="utf-8").read():
            errors.append("activity %s does not extend SDLActivity" % name)
    return errors


# [Java]

def java_sources():
    for base, _, files in os.walk(ANDROID):
        for f in sorted(files):
            if f.endswith(".java"):
                yield os.path.join(base, f)


def uses_android_api(path):
    text = open(path, encoding="utf-8").read()
    return re.search(r"^import\s+(android|androidx|org\.libsdl)\.", text, re.M) is not None


def javac_errors(javac, sources):
    with tempfile.TemporaryDirectory() as out:
        run = subprocess.run([javac, "--release", "11", "-Xlint:all", "-Werror", "-d", out]
                             + sources, capture_output=True, text=True)
    return [] if run.returncode == 0 else ["javac: " + (run.stdout + run.stderr).strip()]


# [Self-test] Each check on an input it must reject.

def self_test(javac, channels):
    failures = []
    def expect(name, errors):
        if not errors:
            failures.append("self-test: %s was not caught" % name)
    expect("an unclosed block", gradle_structure_errors("android {\n  defaultConfig {\n}\n"))
    expect("a stray brace", gradle_structure_errors("a { }\n}\n"))
    expect("an unclosed string", gradle_structure_errors("x 'abc\n"))
    if gradle_structure_errors("a { b 'x}' /* { */ c \"${d}\" } // {\n"):
        failures.append("self-test: brackets inside strings and comments were counted")
    missing = "productFlavors { a { dimension 'c'\n externalNativeBuild { cmake {"\
              " arguments '-DCROWDRUN_CHANNEL=XiaoMi' } }\n"\
              " buildConfigField 'String', 'CHANNEL', '\"XiaoMi\"' } }"
    expect("a missing channel flavour", flavour_errors(missing, channels))
    mismatched = missing.replace("-DCROWDRUN_CHANNEL=XiaoMi", "-DCROWDRUN_CHANNEL=Oppo")
    expect("a flavour whose two channel names differ", flavour_errors(mismatched, ["Oppo"]))
    with tempfile.TemporaryDirectory() as tmp:
        bad = os.path.join(tmp, "AndroidManifest.xml")
        open(bad, "w").write("<manifest><application><activity>")
        expect("a manifest that does not parse", manifest_errors(bad, tmp))
        broken = os.path.join(tmp, "Broken.java")
        open(broken, "w").write("class Broken { int x = ; }")
        expect("Java that does not compile", javac_errors(javac, [broken]))
    return failures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--javac", default="javac")
    args = parser.parse_args()
    channels = native_channels()
    errors = self_test(args.javac, channels)

    for name in ("settings.gradle", "build.gradle", os.path.join("app", "build.gradle")):
        text = open(os.path.join(ANDROID, name), encoding="utf-8").read()
        errors += ["%s %s" % (name, e) for e in gradle_structure_errors(text)]
    app_gradle = open(os.path.join(ANDROID, "app", "build.gradle"), encoding="utf-8").read()
    errors += flavour_errors(app_gradle, channels)
    if "include ':app'" not in open(os.path.join(ANDROID, "settings.gradle")).read():
        errors.append("settings.gradle does not include ':app'")
    for path in re.findall(r"path '([^']+)'", block(app_gradle, "externalNativeBuild") or ""):
        if not os.path.exists(os.path.join(ANDROID, "app", path)):
            errors.append("externalNativeBuild path %s does not exist" % path)
    assets = re.search(r"assets\.srcDirs\s*=\s*\['([^']+)'\]", app_gradle)
    if not assets or not os.path.exists(
            os.path.join(ANDROID, "app", assets.group(1), "scenes", "build_list.json")):
        errors.append("assets.srcDirs does not point at the game's assets")
    factory = open(os.path.join(ANDROID, "app", "src", "main", "java", "org", "crowdrun", "sdk",
                                "ChannelSdkFactory.java"), encoding="utf-8").read()
    listed = re.search(r"CHANNELS\s*=\s*Arrays\.asList\(([^)]*)\)", factory)
    java_channels = re.findall(r'"([^"]+)"', listed.group(1) if listed else "")
    if sorted(java_channels) != sorted(channels):
        errors.append("ChannelSdkFactory.CHANNELS %s, the native build knows %s"
                      % (java_channels, channels))

    errors += manifest_errors(os.path.join(ANDROID, "app", "src", "main", "AndroidManifest.xml"),
                              os.path.join(ANDROID, "app", "src", "main", "java"))

    plain = [s for s in java_sources() if not uses_android_api(s)]
    skipped = [os.path.relpath(s, ROOT) for s in java_sources() if uses_android_api(s)]
    errors += javac_errors(args.javac, plain)

    for e in errors:
        print("error: " + e)
    print("android project: %d Java sources compiled, %d need the Android SDK (%s); "
          "flavours %s" % (len(plain), len(skipped), ", ".join(skipped),
                           ", ".join(sorted(flavours(app_gradle)))))
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
