"""Prints every benchmark figure with its ratio to the baseline of its pair.

baselines.txt has one line per figure: executable, benchmark, and either a
baseline benchmark of the same executable or "budget:<ns>" (a fixed time
budget, such as one 16.6 ms tick). Lines starting with '#' are comments.

Each benchmark may have run several times (repetitions); every repetition
counts. A figure is the median CPU time of its repetitions, with its spread:
the interquartile range as a share of the median. The ratio is the ratio of
the two medians. The aggregate rows Google Benchmark adds (mean, median,
stddev, cv) are left out: they are not samples. A benchmark that reported an
error in any repetition is shown as failed, and the report then exits with 1.
"""
import json
import pathlib
import statistics
import sys


class Samples:
    """The CPU times, in ns, of every repetition of one benchmark."""

    def __init__(self):
        self.times = []
        self.error = None

    def median(self):
        return statistics.median(self.times)

    def spread(self):
        """Interquartile range over the median; 0 for a single sample."""
        if len(self.times) < 2:
            return 0.0
        q1, _, q3 = statistics.quantiles(self.times, n=4, method="inclusive")
        return (q3 - q1) / self.median()

    def describe(self):
        return f"{self.median():.1f} ns ±{self.spread() * 100:.1f}% n={len(self.times)}"


def ns(bench):
    scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}[bench.get("time_unit", "ns")]
    return bench["cpu_time"] * scale


def load(results_dir):
    """Maps executable -> benchmark name -> Samples, in the order first seen."""
    runs = {}
    for path in sorted(pathlib.Path(results_dir).glob("*.json")):
        data = json.loads(path.read_text())
        benches = runs.setdefault(path.stem, {})
        for bench in data["benchmarks"]:
            if bench.get("run_type", "iteration") != "iteration":
                continue
            samples = benches.setdefault(bench["name"], Samples())
            if bench.get("error_occurred"):
                samples.error = bench.get("error_message", "error")
            else:
                samples.times.append(ns(bench))
    return runs


def failure(samples):
    """Why a benchmark has no figure, or None when it has one."""
    if samples is None:
        return "missing"
    if samples.error is not None:
        return f"failed: {samples.error}"
    return None


def row(exe, name, samples, ratio="", label=""):
    return (f"{exe:<16} {name:<40} {samples.median():>12.1f}ns {samples.spread() * 100:>6.1f}% "
            f"{len(samples.times):>3} {ratio:>10}  {label}").rstrip()


def report(pairs_file, results_dir, out=sys.stdout):
    """Prints the table; returns False when a benchmark failed."""
    runs = load(results_dir)
    paired = set()
    ok = True
    print(f"{'executable':<16} {'benchmark':<40} {'median cpu':>14} {'spread':>7} "
          f"{'n':>3} {'ratio':>10}  baseline", file=out)
    for line in pathlib.Path(pairs_file).read_text().splitlines():
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        exe, name, base = line.split()[:3]
        bench = runs.get(exe, {}).get(name)
        paired.add((exe, name))
        why = failure(bench)
        if why is not None:
            ok = ok and bench is None  # a filtered-out benchmark is only missing
            print(f"{exe:<16} {name:<40} {why}", file=out)
            continue
        if base.startswith("budget:"):
            base_ns = float(base.split(":")[1])
            label = f"{base_ns / 1e6:g} ms budget"
        else:
            ref = runs[exe].get(base)
            paired.add((exe, base))
            why = failure(ref)
            if why is not None:
                ok = ok and ref is None
                print(row(exe, name, bench, "?", f"{base} {why}"), file=out)
                continue
            base_ns = ref.median()
            label = f"{base} ({ref.describe()})"
        print(row(exe, name, bench, f"{bench.median() / base_ns:.4g}x", label), file=out)
    for exe, benches in runs.items():
        for name, bench in benches.items():
            if (exe, name) in paired:
                continue
            why = failure(bench)
            if why is not None:
                ok = False
                print(f"{exe:<16} {name:<40} {why}", file=out)
            else:
                print(row(exe, name, bench, "", "(no baseline)"), file=out)
    return ok


if __name__ == "__main__":
    sys.exit(0 if report(sys.argv[1], sys.argv[2]) else 1)
