"""Reads the caller trees of `callgrind_annotate --tree=caller --inclusive=yes`.

In that output each function's line, "<Ir> (..%)  *  file:function [object]",
comes after one line per caller, "<Ir> (..%)  <  file:caller (Nx)": the
inclusive cost of the function as called from that caller, and the number of
calls. A blank line ends a group. The benchmark scripts use it to count
instructions per call.
"""
import re

_function_line = re.compile(r"\s*[\d,]+ .*\*\s+\S*?:(.*) \[")
_caller_line = re.compile(r"\s*([\d,]+) .*<\s+\S*?:(.*) \(([\d,]+)x\)")


def _number(text):
    return int(text.replace(",", ""))


def callers(tree):
    """Yields (function, [(cost, caller, calls), ...]) for each function line."""
    group = []
    for line in tree.split("\n"):
        function = _function_line.match(line)
        if function:
            yield function.group(1), group
            group = []
            continue
        caller = _caller_line.match(line)
        if caller:
            group.append((_number(caller.group(1)), caller.group(2), _number(caller.group(3))))
        elif not line.strip():
            group = []
