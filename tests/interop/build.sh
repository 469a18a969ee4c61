#!/usr/bin/env bash
# Builds the save file's interoperability peer, SaveInterop.exe, with Mono's C#
# compiler: tests/interop/build.sh OUTDIR  ->  OUTDIR/SaveInterop.exe
# Needs Debian's mono-mcs (the compiler); running it needs mono-runtime and
# libmono-corlib4.5-cil (BinaryFormatter lives in mscorlib).
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 OUTDIR" >&2
  exit 2
fi
if ! command -v mcs >/dev/null 2>&1; then
  echo "build.sh: mcs (Mono's C# compiler) is not installed; install the Debian packages" \
       "mono-mcs mono-runtime libmono-corlib4.5-cil" >&2
  exit 1
fi

source_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
mkdir -p "$1"
out_dir="$(cd "$1" && pwd)"
# The compiler names the library after the output file; the saves must name the
# game's library "Ombrask", so compile as Ombrask.exe and then rename the file.
staging="$(mktemp -d)"
trap 'rm -rf "$staging"' EXIT
# mcs needs a current folder that exists; the staging folder always does.
cd "$staging"
# -nologo and -warnaserror keep the output empty unless something is wrong.
mcs -nologo -warnaserror -optimize+ -target:exe -out:"$staging/Ombrask.exe" "$source_dir/SaveInterop.cs"
mv -f "$staging/Ombrask.exe" "$out_dir/SaveInterop.exe"
