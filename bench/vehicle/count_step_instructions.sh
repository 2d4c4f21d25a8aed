#!/bin/sh
# Instructions of one physics step of bench_vehicle's driving car against one step of the bare
# Bullet floor (BM_BulletFloor: the same ground and chassis, stepped, plus the four wheel rays),
# counted by callgrind in one run of both. The physics step is counted where BM_Step's timed loop
# calls it, the floor where BM_BulletFloor does (its 50 warm-up steps included, which cost the
# same). Usage, from the worktree: bench/vehicle/count_step_instructions.sh [build dir]
set -e
build=${1:-build/release}
out=$(mktemp -d)
valgrind --tool=callgrind --callgrind-out-file="$out/cg" "$build/bench/vehicle/bench_vehicle" \
  --benchmark_filter='physics_step_driving|BulletFloor' --benchmark_min_time=0.2 >/dev/null 2>"$out/log"
callgrind_annotate --inclusive=yes --tree=caller "$out/cg" 2>/dev/null | tr -d , >"$out/tree"
# "cost (share) < caller (Nx)" just above "* callee": the callee's cost from that caller, and its calls.
from() {
  awk -v callee="$1" -v caller="$2" '
    /^$/ {n = 0; next}
    {block[n++] = $0}
    index($0, "*  ") && index($0, callee) {
      for (i = 0; i < n; i++) if (index(block[i], "< ") && index(block[i], caller " (")) { print block[i]; exit }
    }' "$out/tree" | sed -n 's/^ *\([0-9]*\) .*(\([0-9]*\)x) \[.*/\1 \2/p'
}
set -- $(from 'gw::PhysicsWorld::Step(float)' 'BM_Step(benchmark::State& bool bool)') \
  $(from 'BulletFloor::Step()' 'BM_BulletFloor(benchmark::State&)')
echo "physics step: $(($1 / $2)) instructions a step ($2 steps)"
echo "Bullet floor: $(($3 / $4)) instructions a step ($4 steps)"
echo "ratio: $(echo "scale=3; $1 * $4 / ($2 * $3)" | bc)"
rm -rf "$out"
