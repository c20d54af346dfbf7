#!/usr/bin/env python3
"""Checks a session recording against the asciinema v2 format, line by line,
with Python's own JSON reader: strict UTF-8, a header object, then one
[time, kind, data] array per line, times that never go back, kinds "o" and
"r", window changes as COLSxROWS. Prints a JSON summary on success; exits 1
naming the first line that is wrong."""
import json
import re
import sys


def fail(line_number, reason):
    print(f"line {line_number}: {reason}")
    sys.exit(1)


def main(path):
    with open(path, "rb") as recording:
        raw = recording.read()
    try:
        text = raw.decode("utf-8")
    except UnicodeDecodeError as error:
        fail(text_line_of(raw, error.start), f"not UTF-8: {error}")
    if not text.endswith("\n"):
        fail(text.count("\n") + 1, "no line end at the end")
    lines = text[:-1].split("\n")
    header = json.loads(lines[0])
    if header.get("version") != 2:
        fail(1, "version is not 2")
    for key in ("width", "height", "timestamp"):
        if not isinstance(header.get(key), int) or header[key] <= 0:
            fail(1, f"{key} is not a positive integer")
    env = header.get("env", {})
    if not isinstance(env, dict) or not all(isinstance(v, str) for v in env.values()):
        fail(1, "env is not an object of strings")
    last_time = 0.0
    output_chars = 0
    resizes = []
    for number, line in enumerate(lines[1:], start=2):
        try:
            event = json.loads(line)
        except json.JSONDecodeError as error:
            fail(number, f"not JSON: {error}")
        if not isinstance(event, list) or len(event) != 3:
            fail(number, "not an array of three")
        time, kind, data = event
        if not isinstance(time, (int, float)) or time < last_time:
            fail(number, "time missing or going back")
        last_time = time
        if not isinstance(data, str):
            fail(number, "data is not a string")
        if kind == "o":
            output_chars += len(data)
        elif kind == "r":
            if not re.fullmatch(r"[1-9][0-9]*x[1-9][0-9]*", data):
                fail(number, f"window change {data!r}")
            resizes.append(data)
        else:
            fail(number, f"kind {kind!r}")
    print(json.dumps({"width": header["width"], "height": header["height"],
                      "timestamp": header["timestamp"], "term": env.get("TERM", ""),
                      "events": len(lines) - 1, "output_chars": output_chars,
                      "resizes": resizes}))


def text_line_of(raw, offset):
    return raw[:offset].count(b"\n") + 1


if __name__ == "__main__":
    main(sys.argv[1])
