#!/usr/bin/python3
"""Every command and option a program's --help lists is in its manual page.

    check_page.py PAGE.1 PROGRAM

Commands are the words at the start of the help's two-space indented lines ("export-csv",
"users add"); options are the words that start with "--", and switches such as "-log:". The
failure names each one the page lacks, so the page can be brought up to date.
"""
import re
import subprocess
import sys

page_path, program = sys.argv[1], sys.argv[2]
help_text = subprocess.run([program, "--help"], capture_output=True, text=True, check=False)
help_text = help_text.stdout + help_text.stderr

wanted = []
for line in help_text.splitlines():
    # "  users add NAME --level LEVEL": the lower-case words before the first argument.
    command = re.match(r"^  ([a-z][a-z0-9-]*(?: [a-z][a-z0-9-]*)*)(?= |$)", line)
    if command:
        wanted.append(command.group(1))
    wanted += re.findall(r"(?<![\w-])--[a-z][a-z0-9-]*", line)
    wanted += re.findall(r"(?<![\w-])-[a-z]+:", line)
seen = set()
wanted = [w for w in wanted if not (w in seen or seen.add(w))]

with open(page_path, encoding="utf-8") as f:
    page = f.read()
# The page's source as text: hyphens unescaped, font changes and quotes dropped.
page = page.replace("\\-", "-")
page = re.sub(r"\\f[BIRP]", "", page)
page = page.replace('"', "")
page = re.sub(r"[ \t]+", " ", page)

missing = []
for word in wanted:
    pattern = r"(?<![\w-])" + r"\s+".join(map(re.escape, word.split(" "))) + r"(?![\w-])"
    if word.endswith(":"):
        pattern = r"(?<![\w-])" + re.escape(word)
    if not re.search(pattern, page):
        missing.append(word)

if not wanted:
    print("%s --help listed nothing" % program)
    sys.exit(1)
if missing:
    print("%s lacks what '%s --help' lists: %s" % (page_path.split("/")[-1],
                                                    program.split("/")[-1], ", ".join(missing)))
    sys.exit(1)
print("%s: %d commands and options, all in the page" % (page_path.split("/")[-1], len(wanted)))
