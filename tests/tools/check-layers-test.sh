#!/usr/bin/env bash
# Runs tools/check-layers over tests/tools/layers, a tree that holds one
# wrong-way include of each kind next to right-way ones: the check must fail
# and name exactly those, by file and line.
check="$1"
tree="$2"
out="$("$check" "$tree")"
rc=$?
echo "$out"
if ((rc == 0)); then
  echo "FAIL: the check passed a tree with wrong-way includes"
  exit 1
fi
expected=(
  'engine/Core.h:3: includes "engine/render/Mesh.h"'
  'framework/Flow.h:4: includes "presentation/Audio.h"'
  'digging/Grid.h:3: includes "framework/Flow.h"'
  'gameplay/Leader.h:4: includes "presentation/Audio.h"'
  'presentation/Audio.h:3: includes "gameplay/Leader.h"'
)
status=0
for e in "${expected[@]}"; do
  grep -qF "$e" <<<"$out" || { echo "FAIL: not reported: $e"; status=1; }
done
flagged=$(grep -c ': includes "' <<<"$out")
if ((flagged != ${#expected[@]})); then
  echo "FAIL: $flagged includes flagged, expected ${#expected[@]} (one was missed or a right-way include was flagged)"
  status=1
fi
exit $status
