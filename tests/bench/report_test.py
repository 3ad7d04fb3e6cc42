"""Checks that bench/report.py counts every repetition of a benchmark, leaves
out Google Benchmark's aggregate rows, and shows failed benchmarks as failed.

Run with /usr/bin/python3 (ctest does)."""
import io
import json
import pathlib
import sys
import tempfile
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "bench"))
import report  # noqa: E402


def rep(name, cpu, unit="ns", error=None):
    row = {"name": name, "run_name": name, "run_type": "iteration", "repetitions": 5,
           "threads": 1, "iterations": 1000, "real_time": cpu * 1.1, "cpu_time": cpu,
           "time_unit": unit}
    if error is not None:
        row.update(error_occurred=True, error_message=error)
    return row


def aggregates(name, cpu_values):
    """The rows Google Benchmark appends after a benchmark's repetitions."""
    mean = sum(cpu_values) / len(cpu_values)
    return [{"name": f"{name}_{kind}", "run_name": name, "run_type": "aggregate",
             "aggregate_name": kind, "repetitions": len(cpu_values), "threads": 1,
             "iterations": len(cpu_values), "real_time": value, "cpu_time": value,
             "time_unit": "ns"}
            for kind, value in (("mean", mean), ("median", 1000.0), ("stddev", 8.3), ("cv", 0.6))]


# A and its baseline B ran interleaved: five repetitions each, the last entry
# of each name (9 and 5.5) is not its median (11 and 5).
A = [10.0, 12.0, 11.0, 30.0, 9.0]
B = [5.0, 6.0, 5.0, 4.0, 5.5]
INTERLEAVED = [rep(n, t) for pair in zip(A, B) for n, t in zip(("BM_A", "BM_B"), pair)]
INTERLEAVED += aggregates("BM_A", A) + aggregates("BM_B", B)


class ReportTest(unittest.TestCase):
    def run_report(self, results, pairs):
        with tempfile.TemporaryDirectory() as tmp:
            root = pathlib.Path(tmp)
            for exe, rows in results.items():
                (root / f"{exe}.json").write_text(json.dumps({"context": {}, "benchmarks": rows}))
            (root / "pairs.txt").write_text(pairs)
            out = io.StringIO()
            ok = report.report(root / "pairs.txt", root, out)
        lines = out.getvalue().splitlines()[1:]
        return ok, {tuple(line.split()[:2]): line.split()[2:] for line in lines}, lines

    def test_figures(self):
        # name: results, pairs line, benchmark -> expected fields after
        # executable and name (median, spread, n, ratio, label start).
        cases = {
            "every repetition counts, aggregates left out": (
                {"bench_x": INTERLEAVED}, "bench_x BM_A BM_B\n",
                {"BM_A": ["11.0ns", "18.2%", "5", "2.2x", "BM_B", "(5.0", "ns", "±10.0%", "n=5)"]}),
            "budget ratio from the median": (
                {"bench_x": INTERLEAVED}, "# comment\n\nbench_x BM_A budget:110\n",
                {"BM_A": ["11.0ns", "18.2%", "5", "0.1x", "0.00011", "ms", "budget"],
                 "BM_B": ["5.0ns", "10.0%", "5", "(no", "baseline)"]}),
            "time units converted before the median": (
                {"bench_y": [rep("BM_S", 2.0, "us"), rep("BM_S", 1.0, "ms"), rep("BM_S", 3.0, "us"),
                             rep("BM_T", 1500.0), rep("BM_T", 0.0025, "ms"), rep("BM_T", 1.0, "us")]},
                "bench_y BM_S BM_T\n",
                {"BM_S": ["3000.0ns", "", "3", "2x", "BM_T", "(1500.0"]}),
            "a single sample has no spread": (
                {"bench_z": [rep("BM_One", 7.0)]}, "bench_z BM_One budget:70\n",
                {"BM_One": ["7.0ns", "0.0%", "1", "0.1x"]}),
        }
        for title, (results, pairs, expected) in cases.items():
            with self.subTest(title):
                ok, rows, lines = self.run_report(results, pairs)
                self.assertTrue(ok)
                # Exactly these lines: an aggregate row would show as one more.
                self.assertEqual(sorted(name for _, name in rows), sorted(expected), lines)
                exe = next(iter(results))
                for name, fields in expected.items():
                    got = rows[(exe, name)]
                    for i, field in enumerate(fields):
                        if field:
                            self.assertEqual(got[i], field, f"{name}: {got}")

    def test_missing_and_failed(self):
        # One of BM_Bad's repetitions reported an error.
        failed = INTERLEAVED + [rep("BM_Bad", 4.0), rep("BM_Bad", 0.0, error="decode failed")]
        cases = {
            # title: rows, pairs line, report succeeds, expected fields by benchmark
            "missing benchmark": (INTERLEAVED, "bench_x BM_Gone BM_B\n", True,
                                  {"BM_Gone": ["missing"]}),
            "missing baseline": (INTERLEAVED, "bench_x BM_A BM_Gone\n", True,
                                 {"BM_A": ["11.0ns", "18.2%", "5", "?", "BM_Gone", "missing"]}),
            "failed benchmark": (failed, "bench_x BM_Bad BM_B\n", False,
                                 {"BM_Bad": ["failed:", "decode", "failed"]}),
            "failed baseline": (failed, "bench_x BM_A BM_Bad\n", False,
                                {"BM_A": ["11.0ns", "18.2%", "5", "?", "BM_Bad", "failed:"]}),
            "failed without a pair": (failed, "bench_x BM_A BM_B\n", False,
                                      {"BM_A": ["11.0ns"], "BM_Bad": ["failed:"]}),
        }
        for title, (rows_in, pairs, want_ok, expected) in cases.items():
            with self.subTest(title):
                ok, rows, lines = self.run_report({"bench_x": rows_in}, pairs)
                self.assertEqual(ok, want_ok, lines)
                for name, fields in expected.items():
                    self.assertEqual(rows[("bench_x", name)][:len(fields)], fields, lines)


if __name__ == "__main__":
    unittest.main()
