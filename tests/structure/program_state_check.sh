#!/bin/bash
# Lists every writable object of the programs' libraries that lies outside the
# programs' state records, and fails when there is one. A new global or
# function-local static belongs in its program's record (player_state.h,
# collection_state.h, jingles_state.h, editor_state.h, wave_view_state.h,
# program_support.h) instead.
#
# Usage: program_state_check.sh LIBRARY.a...
set -euo pipefail

# Writable objects that are not state of a program, and why.
allowed=(
  # The state records themselves.
  'Player' 'collection::Collection' 'jingles::Jingles' 'EditorPieces' 'SharedEditor' 'ProgramSupport'
  # The audio libraries' entry points, filled once by the loader at start-up
  # before any second thread exists, as a dynamic linker fills its table.
  'BASS_[A-Za-z0-9_]+' 'TAGS_[A-Za-z0-9_]+' '\(anonymous namespace\)::g_onMixingThread'
  # Constants made once at start-up or at first use, never written again.
  'kAudioFileFilter(\[abi:cxx11\])?' '\(anonymous namespace\)::Utf8Locale\(\)::loc'
  '\(anonymous namespace\)::HasAvx2\(\)::has'
)
pattern="^(guard variable for )?($(IFS='|'; echo "${allowed[*]}"))$"

status=0
for library in "$@"; do
  # objdump -t: address, flags, section, size, name. Writable data lives in
  # .data, .bss and their thread-local kin; .data.rel.ro is read-only after
  # relocation.
  while IFS=$'\t' read -r section name; do
    name=${name#.hidden }
    case "$name" in __* | .L* | DW.ref.*) continue ;; esac
    if [[ ! "$name" =~ $pattern ]]; then
      echo "$(basename "$library"): $section $name"
      status=1
    fi
  done < <(objdump -t --demangle "$library" |
           sed -nE 's/^[0-9a-f]+ .{6}O (\.(data|bss|tdata|tbss)[^ \t]*)\s+[0-9a-f]+\s+(.*)$/\1\t\3/p' |
           grep -v -P '^\.data\.rel\.ro' || true)
done
if [ "$status" -ne 0 ]; then
  echo "writable state outside the programs' state records (above): move it into its program's record"
fi
exit "$status"
