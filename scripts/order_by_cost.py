"""Orders test programs by how long their tests took in ctest's last run.

Usage: ctest --show-only=json-v1 | order_by_cost.py <CTestCostData.txt> <program>...
Prints the programs, one a line, the one whose tests took longest in all
first; programs without times keep their order after those with times.
Prints nothing when the times cannot be read, so the caller keeps its own
order.
"""
import json
import sys

# A parameter gtest cannot print is named by its bytes, addresses in them,
# so the same test has another name after each discovery: matched without.
PARAM_NOTE = "  # GetParam() = "


def plain_name(name):
    return name.split(PARAM_NOTE, 1)[0]


def read_costs(path):
    costs = {}
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            line = line.rstrip("\n")
            if line == "---":
                break
            parts = line.rsplit(" ", 2)
            if len(parts) != 3:
                continue
            try:
                costs[plain_name(parts[0])] = float(parts[2])
            except ValueError:
                continue
    return costs


def main():
    if len(sys.argv) < 2:
        return 1
    try:
        costs = read_costs(sys.argv[1])
        tests = json.load(sys.stdin).get("tests", [])
    except (OSError, ValueError):
        return 1
    programs = sys.argv[2:]
    totals = {p: 0.0 for p in programs}
    for test in tests:
        command = test.get("command") or []
        if command and command[0] in totals:
            totals[command[0]] += costs.get(plain_name(test.get("name", "")), 0.0)
    if not any(totals.values()):
        return 1
    at = {p: i for i, p in enumerate(programs)}
    for p in sorted(programs, key=lambda p: (-totals[p], at[p])):
        print(p)
    return 0


if __name__ == "__main__":
    sys.exit(main())
