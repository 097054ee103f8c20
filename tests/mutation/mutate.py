#!/usr/bin/env python3
"""A mutation pass: one small plausible change at a time to the source, the
suite run against each, to see which changes no test notices.

  tests/mutation/mutate.py run [--seed 20] [--count 120] [--build build-mutants]
      samples `count` mutants that compile (deterministic for a seed and a
      source tree), writes them to BUILD/mutants.json and each result, as it
      comes, to BUILD/results.jsonl; run again, it carries on where it stopped.
  tests/mutation/mutate.py run --list OLD/mutants.json --results NEW.jsonl
      runs a saved set again (after tests were added, or code moved: a mutant
      is found by the text of its line; --moved OLD=NEW follows a renamed file,
      or folder when both end in "/").
  tests/mutation/mutate.py summary RESULTS.jsonl [--equivalent FILE]
      counts killed and survived, and lists the survivors; FILE names the
      equivalent mutants, set aside, one a line: its ID, a tab, the reason.

The build folder is configured here (Release, tests on, benchmarks off) and
built incrementally; the suite is ctest's unit, screen and e2e tests (the
fuzzers are not built), stopping at the first failure, with a /tmp of its
own (unshare, so run it as root), whose processes are ended after each run.
Each mutated file is put back as it was, also when the pass is interrupted.
Not part of ctest. Run it on a copy of the tree (git archive HEAD | tar -x
-C DIR) to go on working while it runs.
"""
import argparse
import glob
import json
import os
import random
import re
import signal
import subprocess
import sys
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# Where mutants are drawn from, and how many of each hundred come from there.
AREAS = {
    "store": (["src/store/*.cpp"], 40),
    "paging": (["src/screen/pager.cpp", "src/screen/list.cpp", "src/screen/pointer.cpp",
                "src/categories/browser.cpp", "src/categories/maintenance.cpp", "src/ledger/search.cpp",
                "src/app/main_screen.cpp", "src/utility_screens/file_browser.cpp", "src/utility_screens/backup.cpp",
                "src/utility_screens/help.cpp", "src/report_screen/options.cpp"], 30),
    "companion": (["src/companion/*.cpp"], 30),
}

# The report engine (src/reports) is being rewritten apart from this pass.
SKIPPED = r"^src/reports/"

SWAPS = [  # (kind, pattern, replacement): a binary operator between spaces
    ("cmp", r" < ", " <= "), ("cmp", r" <= ", " < "), ("cmp", r" > ", " >= "), ("cmp", r" >= ", " > "),
    ("eq", r" == ", " != "), ("eq", r" != ", " == "),
    ("logic", r" && ", " || "), ("logic", r" \|\| ", " && "),
    ("offset", r" \+ 1(?![\w.])", " - 1"), ("offset", r" - 1(?![\w.])", " + 1"),
    ("offset", r" \+ 1(?![\w.])", ""), ("offset", r" - 1(?![\w.])", ""),
    ("not", r"(?<![\w!=<>)\]])!(?=[\w(*])", ""),
    ("bool", r"\breturn true;", "return false;"), ("bool", r"\breturn false;", "return true;"),
]
CALL_LINE = re.compile(r"^(\s*)((?:[A-Za-z_][\w:]*(?:\.|->))*[A-Za-z_][\w:]*\(.*\);)\s*$")
NOT_CALLS = ("return", "if", "while", "for", "switch", "case", "delete", "throw", "else", "do")
NUMBER = re.compile(r"(?<![\w.'])(0[xX][0-9A-Fa-f]+|\d+)(?![\w.'])")


def code_mask(lines):
    """For each line, the line with comments and literals blanked out."""
    out, in_block = [], False
    for line in lines:
        masked, i = [], 0
        while i < len(line):
            c = line[i]
            if in_block:
                if line.startswith("*/", i):
                    in_block = False
                    masked.append("  ")
                    i += 2
                    continue
                masked.append(" ")
            elif line.startswith("//", i):
                masked.append(" " * (len(line) - i))
                break
            elif line.startswith("/*", i):
                in_block = True
                masked.append("  ")
                i += 2
                continue
            elif c in "\"'":
                j = i + 1
                while j < len(line) and line[j] != c:
                    j += 2 if line[j] == "\\" else 1
                masked.append(c + " " * (min(j, len(line) - 1) - i - 1) + c if j < len(line) else " " * (len(line) - i))
                i = j + 1
                continue
            else:
                masked.append(c)
            i += 1
        out.append("".join(masked))
    return out


def candidates(path):
    with open(os.path.join(ROOT, path), encoding="utf-8") as f:
        lines = f.read().split("\n")
    found = []
    for n, code in enumerate(code_mask(lines)):
        stripped = code.strip()
        if not stripped or stripped.startswith("#") or "static_assert" in code:
            continue
        for kind, pattern, replacement in SWAPS:
            for m in re.finditer(pattern, code):
                found.append((kind, n, m.start(), m.group(0), replacement))
        for m in NUMBER.finditer(code):
            text = m.group(1)
            value = int(text, 0) if text[:2] in ("0x", "0X") else int(text)
            for other in (value + 1, value - 1):
                if other >= 0:
                    new = "0x%0*X" % (len(text) - 2, other) if text[:2] in ("0x", "0X") else str(other)
                    found.append(("const", n, m.start(), text, new))
        call = CALL_LINE.match(code)
        if call and call.group(2).split("(")[0] not in NOT_CALLS and call.group(2).count("(") == call.group(2).count(")"):
            found.append(("call", n, len(call.group(1)), lines[n][len(call.group(1)):].rstrip(), ";"))
    return [{"file": path, "line": n + 1, "col": col, "kind": kind, "old": old, "new": new, "text": lines[n]}
            for kind, n, col, old, new in found]


def area_files(patterns):
    files = []
    for p in patterns:
        files += sorted(os.path.relpath(f, ROOT) for f in glob.glob(os.path.join(ROOT, p)))
    return [f for f in files if os.path.exists(os.path.join(ROOT, f)) and not re.search(SKIPPED, f)]


def mutant_id(m):
    return f"{m['file']}:{m['line']}:{m['col']}:{m['kind']}:{m['old'].strip()}->{m['new'].strip()}"


def locate(m, moved):
    """The file and 0-based line where mutant `m` applies now, or None."""
    path = m["file"]
    for old, new in moved.items():  # a file, or a folder ending in "/"
        if path == old or (old.endswith("/") and path.startswith(old)):
            path = new + path[len(old):]
    try:
        with open(os.path.join(ROOT, path), encoding="utf-8") as f:
            lines = f.read().split("\n")
    except FileNotFoundError:
        return None
    at = [i for i, line in enumerate(lines) if line == m["text"]]
    if not at:
        return None
    return path, min(at, key=lambda i: abs(i - (m["line"] - 1)))


def apply(m, path, n):
    full = os.path.join(ROOT, path)
    with open(full, encoding="utf-8") as f:
        original = f.read()
    lines = original.split("\n")
    line = lines[n]
    col = m["col"]
    if line[col:col + len(m["old"])] != m["old"]:
        raise RuntimeError(f"mutant {mutant_id(m)} does not match its line")
    lines[n] = line[:col] + m["new"] + line[col + len(m["old"]):]
    with open(full, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))
    return full, original


def configure(build):
    if not os.path.exists(os.path.join(build, "CMakeCache.txt")):
        subprocess.run(["cmake", "-S", ROOT, "-B", build, "-DCMAKE_BUILD_TYPE=Release", "-DBUILD_TESTING=ON",
                        "-DPW_BENCH=OFF"], check=True, stdout=subprocess.DEVNULL)


def build_all(build, jobs):
    r = subprocess.run(["cmake", "--build", build, "-j", str(jobs), "--target", "purseworth", "purseworth-tool",
                        "purseworth_tests"], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    return r.returncode == 0, r.stdout


RUNNING = []  # the suite's ctest while it runs


def namespace_of(pid):
    try:
        return os.readlink("/proc/%d/ns/mnt" % pid)
    except OSError:
        return None


def end_namespace(namespace):
    """Ends every process left in the mount namespace (tmux servers, which
    leave their session, and what runs in them)."""
    while namespace:
        left = [int(p) for p in os.listdir("/proc") if p.isdigit() and namespace_of(int(p)) == namespace]
        if not left:
            return
        for pid in left:
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        time.sleep(0.2)


def run_suite(build, jobs, timeout):
    """'killed' with the first failing test, or 'survived'. The suite runs in
    a mount namespace of its own with its own /tmp, so that what tests cut
    short leave there goes with it; the processes left in it are ended."""
    start = time.time()
    suite = "mount -t tmpfs -o size=4g tmpfs /tmp && exec ctest --stop-on-failure -j %d -E '^fuzz[.]'" % jobs
    p = subprocess.Popen(["unshare", "--mount", "--propagation", "private", "sh", "-c", suite], cwd=build,
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, start_new_session=True)
    ours, namespace = namespace_of(os.getpid()), None
    status, detail = "survived", ""
    try:
        RUNNING.append(p)
        deadline = threading.Timer(timeout, lambda: p.poll() is None and os.killpg(p.pid, signal.SIGKILL))
        deadline.daemon = True
        deadline.start()
        for line in p.stdout:
            if namespace is None and namespace_of(p.pid) not in (None, ours):
                namespace = namespace_of(p.pid)
            failed = re.search(r"Test +#\d+: (\S+) \.+\*{0,3}(Failed|Timeout|Exception|Subprocess|Not Run)", line)
            if failed:
                status, detail = "killed", failed.group(1)
                break
        deadline.cancel()
        if time.time() - start >= timeout:
            status, detail = "killed", "timeout"
    finally:
        RUNNING.remove(p)
        if p.poll() is None:
            os.killpg(p.pid, signal.SIGINT)  # the e2e scripts clean up on an interrupt
            try:
                p.wait(10)
            except subprocess.TimeoutExpired:
                pass
            try:
                os.killpg(p.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            p.wait()
        end_namespace(namespace)
    if status == "survived" and p.returncode != 0:
        status, detail = "killed", "ctest status %d" % p.returncode
    return status, detail, time.time() - start


def sample(seed):
    """Every candidate in a deterministic draw order, areas taking turns by their share."""
    rng = random.Random(seed)
    pools = {}
    for area, (patterns, share) in AREAS.items():
        by_kind = {}
        for f in area_files(patterns):
            for c in candidates(f):
                by_kind.setdefault(c["kind"], []).append(c)
        for kind in by_kind:
            rng.shuffle(by_kind[kind])
        pools[area] = by_kind
    turns = [a for a, (_, share) in AREAS.items() for _ in range(share)]
    rng.shuffle(turns)
    i = 0
    while any(any(k) for k in pools.values()):
        area = turns[i % len(turns)]
        i += 1
        kinds = [k for k, v in pools[area].items() if v]
        if not kinds:
            continue
        m = pools[area][rng.choice(sorted(kinds))].pop()
        m["area"] = area
        yield m


def cmd_run(args):
    build = os.path.abspath(os.path.join(ROOT, args.build))
    configure(build)
    moved = dict(x.split("=", 1) for x in args.moved)
    results_path = args.results or os.path.join(build, "results.jsonl")
    done = {}
    if os.path.exists(results_path):
        with open(results_path) as f:
            for line in f:
                r = json.loads(line)
                done[r["id"]] = r
    if args.list:
        with open(args.list) as f:
            draw = iter(json.load(f))
        wanted = None
    else:
        draw = sample(args.seed)
        wanted = args.count
    ok, log = build_all(build, args.jobs)
    if not ok:
        sys.exit("the unchanged source does not build:\n" + log[-3000:])
    chosen, viable = [], 0
    for m in draw:
        if wanted is not None and viable >= wanted:
            break
        mid = mutant_id(m)
        if mid in done:
            r = done[mid]
        else:
            r = run_one(m, moved, build, args)
            with open(results_path, "a") as f:
                f.write(json.dumps(r) + "\n")
        if r["status"] != "stillborn":
            viable += 1
            chosen.append(m)
            print(f"[{viable}] {r['status']:9} {r['detail'][:40]:40} {mid}", flush=True)
    if not args.list:
        with open(os.path.join(build, "mutants.json"), "w") as f:
            json.dump(chosen, f, indent=1)
    build_all(build, args.jobs)  # the build as the source stands again
    summarise([json.loads(l) for l in open(results_path)], set())


def run_one(m, moved, build, args):
    r = {"id": mutant_id(m), "area": m.get("area", ""), "kind": m["kind"]}
    where = locate(m, moved)
    if where is None:
        return {**r, "status": "gone", "detail": "its line is no longer in the source"}
    path, n = where
    full, original = apply(m, path, n)
    def restore(*_):
        for p in RUNNING:
            os.killpg(p.pid, signal.SIGKILL)
        with open(full, "w", encoding="utf-8") as f:
            f.write(original)
        sys.exit(1)
    old_int, old_term = signal.signal(signal.SIGINT, restore), signal.signal(signal.SIGTERM, restore)
    try:
        ok, log = build_all(build, args.jobs)
        if not ok:
            return {**r, "status": "stillborn", "detail": "does not build"}
        status, detail, seconds = run_suite(build, args.jobs, args.timeout)
        return {**r, "status": status, "detail": detail, "seconds": round(seconds, 1), "at": f"{path}:{n + 1}"}
    finally:
        with open(full, "w", encoding="utf-8") as f:
            f.write(original)
        signal.signal(signal.SIGINT, old_int)
        signal.signal(signal.SIGTERM, old_term)


def summarise(results, equivalent):
    results = [r for r in results if r["status"] in ("killed", "survived", "gone")]
    killed = [r for r in results if r["status"] == "killed"]
    survived = [r for r in results if r["status"] == "survived" and r["id"] not in equivalent]
    equiv = [r for r in results if r["status"] == "survived" and r["id"] in equivalent]
    gone = [r for r in results if r["status"] == "gone"]
    counted = len(killed) + len(survived)
    print(f"mutants {len(results)}: killed {len(killed)}, survived {len(survived)}, equivalent {len(equiv)}, "
          f"gone {len(gone)}; survival {100.0 * len(survived) / max(counted, 1):.1f} %")
    for r in survived:
        print("  survived", r["id"])


def cmd_summary(args):
    equivalent = set()
    for e in args.equivalent:
        if os.path.exists(e):
            equivalent |= {l.split("\t")[0].strip() for l in open(e) if l.strip() and not l.startswith("#")}
        else:
            equivalent |= set(e.split(","))
    summarise([json.loads(l) for l in open(args.results)], equivalent)


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = p.add_subparsers(dest="command", required=True)
    run = sub.add_parser("run")
    run.add_argument("--seed", type=int, default=20)
    run.add_argument("--count", type=int, default=120)
    run.add_argument("--build", default="build-mutants")
    run.add_argument("--list", help="a mutants.json of an earlier run")
    run.add_argument("--results", help="where results go (default BUILD/results.jsonl)")
    run.add_argument("--moved", action="append", default=[], help="OLD=NEW path of a renamed file")
    run.add_argument("--jobs", type=int, default=6)
    run.add_argument("--timeout", type=int, default=300, help="seconds the suite may take for one mutant")
    run.set_defaults(func=cmd_run)
    summary = sub.add_parser("summary")
    summary.add_argument("results")
    summary.add_argument("--equivalent", action="append", default=[],
                         help="IDs, or a file of them one a line (a tab, then the reason)")
    summary.set_defaults(func=cmd_summary)
    args = p.parse_args()
    args.func(args)


if __name__ == "__main__":
    main()
