"""Prints every benchmark figure with its ratio to the baseline of its pair.

baselines.txt has one line per figure: executable, benchmark, and either a
baseline benchmark of the same executable or "budget:<ns>" (a fixed time
budget, such as one 16.6 ms tick). Lines starting with '#' are comments.
"""
import json
import pathlib
import sys


def load(results_dir):
    runs = {}
    for path in sorted(pathlib.Path(results_dir).glob("*.json")):
        data = json.loads(path.read_text())
        runs[path.stem] = {
            b["name"]: b for b in data["benchmarks"] if b.get("run_type", "iteration") == "iteration"
        }
    return runs


def ns(bench):
    scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}[bench.get("time_unit", "ns")]
    return bench["cpu_time"] * scale


def main(pairs_file, results_dir):
    runs = load(results_dir)
    paired = set()
    print(f"{'executable':<16} {'benchmark':<44} {'cpu time':>12} {'ratio':>9}  baseline")
    for line in pathlib.Path(pairs_file).read_text().splitlines():
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        exe, name, base = line.split()[:3]
        bench = runs.get(exe, {}).get(name)
        if bench is None:
            print(f"{exe:<16} {name:<44} {'missing':>12}")
            continue
        paired.add((exe, name))
        if base.startswith("budget:"):
            base_ns = float(base.split(":")[1])
            label = f"{base_ns / 1e6:g} ms budget"
        else:
            ref = runs[exe].get(base)
            if ref is None:
                print(f"{exe:<16} {name:<44} {ns(bench):>10.1f}ns {'?':>9}  {base} missing")
                continue
            paired.add((exe, base))
            base_ns = ns(ref)
            label = f"{base} ({base_ns:.1f} ns)"
        print(f"{exe:<16} {name:<44} {ns(bench):>10.1f}ns {ns(bench) / base_ns:>8.4g}x  {label}")
    for exe, benches in runs.items():
        for name, bench in benches.items():
            if (exe, name) not in paired:
                print(f"{exe:<16} {name:<44} {ns(bench):>10.1f}ns {'':>9}  (no baseline)")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
