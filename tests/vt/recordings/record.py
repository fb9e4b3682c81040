#!/usr/bin/env python3
"""Records what real programs print in a pseudo-terminal of a fixed size.

Usage: record.py OUTDIR. Writes NAME.bin for each program below; the file
name carries the size (NAME.COLSxROWS.bin). Keys are sent after a pause so the
programs draw first. The recordings are raw bytes, exactly as read.
"""
import os
import pty
import select
import struct
import subprocess
import sys
import tempfile
import termios
import time
import fcntl


def record(argv, cols, rows, keys, cwd, timeout=10.0):
    pid, fd = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
        env = {"TERM": "xterm-256color", "PATH": "/usr/bin:/bin", "HOME": cwd,
               "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8", "COLUMNS": str(cols),
               "LINES": str(rows), "LESSHISTFILE": "-", "GIT_PAGER": "cat"}
        os.chdir(cwd)
        os.execve(argv[0], argv, env)
    out = bytearray()
    start = time.time()
    pending = list(keys)
    while True:
        now = time.time() - start
        while pending and now >= pending[0][0]:
            os.write(fd, pending.pop(0)[1])
        if now > timeout:
            os.kill(pid, 9)
            break
        r, _, _ = select.select([fd], [], [], 0.05)
        if r:
            try:
                data = os.read(fd, 65536)
            except OSError:
                break
            if not data:
                break
            out += data
    os.waitpid(pid, 0)
    os.close(fd)
    return bytes(out)


def main():
    outdir = sys.argv[1]
    work = tempfile.mkdtemp()
    sample = os.path.join(work, "sample.txt")
    with open(sample, "w") as f:
        for i in range(1, 120):
            f.write(f"line {i:3d}: the quick brown fox jumps over the lazy dog " + "x" * (i % 50) + "\n")
        f.write("wide: \u4e2d\u6587\u5b57 and combining e\u0301 done\n")
    os.makedirs(os.path.join(work, "dir"), exist_ok=True)
    for n in ["a.txt", "b.sh", "c.tar.gz", "link"]:
        p = os.path.join(work, "dir", n)
        if n == "link":
            os.symlink("a.txt", p)
        else:
            open(p, "w").close()
    os.chmod(os.path.join(work, "dir", "b.sh"), 0o755)
    os.makedirs(os.path.join(work, "dir", "sub"))
    repo = os.path.join(work, "repo")
    git = ["/usr/bin/git", "-C", repo]
    env = dict(os.environ, GIT_AUTHOR_NAME="A", GIT_AUTHOR_EMAIL="a@x.invalid",
               GIT_COMMITTER_NAME="A", GIT_COMMITTER_EMAIL="a@x.invalid",
               GIT_AUTHOR_DATE="2024-01-01T00:00:00Z", GIT_COMMITTER_DATE="2024-01-01T00:00:00Z")
    subprocess.run(["/usr/bin/git", "init", "-q", "-b", "main", repo], check=True, env=env)
    for i in range(4):
        open(os.path.join(repo, f"f{i}"), "w").write(str(i))
        subprocess.run(git + ["add", "."], check=True, env=env)
        subprocess.run(git + ["commit", "-q", "-m", f"commit {i}"], check=True, env=env)
        if i == 1:
            subprocess.run(git + ["checkout", "-q", "-b", "side"], check=True, env=env)
    subprocess.run(git + ["checkout", "-q", "main"], check=True, env=env)
    open(os.path.join(repo, "m"), "w").write("m")
    subprocess.run(git + ["add", "."], check=True, env=env)
    subprocess.run(git + ["commit", "-q", "-m", "on main"], check=True, env=env)
    subprocess.run(git + ["merge", "-q", "--no-edit", "side"], check=True, env=env)

    jobs = [
        ("ls_color", ["/bin/ls", "--color=always", "-la", "dir"], 80, 24, [], work),
        ("ls_color_wide", ["/bin/ls", "--color=always", "-C", "/usr/bin"], 100, 30, [], work),
        ("git_log_graph", ["/usr/bin/git", "-C", repo, "log", "--graph", "--color=always",
                           "--oneline", "--all", "--decorate"], 80, 24, [], work),
        ("top_batch", ["/usr/bin/top", "-b", "-n", "1", "-w", "120"], 120, 40, [], work),
        ("top_interactive", ["/usr/bin/top", "-d", "0.5"], 100, 30, [(1.5, b"q")], work),
        ("less", ["/usr/bin/less", "sample.txt"], 80, 24,
         [(0.5, b" "), (0.8, b" "), (1.1, b"/fox 4\r"), (1.5, b"G"), (1.8, b"g"), (2.1, b"q")],
         work),
        ("vim", ["/usr/bin/vim.tiny", "-u", "NONE", "-N", "sample.txt"], 80, 24,
         [(0.8, b"20j"), (1.1, b"wwdw"), (1.4, b"ohello \xe4\xb8\xad\xe6\x96\x87 world\x1b"),
          (1.7, b"\x06"), (2.0, b"G"), (2.3, b":set nu\r"), (2.6, b"gg"),
          (2.9, b":q!\r")], work),
        ("bash_prompt", ["/bin/bash", "--norc", "--noprofile", "-i"], 60, 12,
         [(0.5, b"PS1='\\[\\e[32m\\]\\w\\[\\e[0m\\]$ '\r"), (0.8, b"echo hello world\r"),
          (1.0, b"printf '%s\\n' one two three\r"), (1.2, b"seq 1 30\r"),
          (1.5, b"echo " + b"long" * 30 + b"\r"), (1.8, b"exit\r")], work),
    ]
    for name, argv, cols, rows, keys, cwd in jobs:
        data = record(argv, cols, rows, keys, cwd)
        path = os.path.join(outdir, f"{name}.{cols}x{rows}.bin")
        with open(path, "wb") as f:
            f.write(data)
        print(f"{path}: {len(data)} bytes")


if __name__ == "__main__":
    main()
