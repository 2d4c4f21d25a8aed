#!/bin/sh
# Instructions the wheel solver spends per wheel per sub-step, counted by callgrind over the
# physics steps of bench_vehicle's driving car (four wheels, 20 sub-steps a step). Prints the
# whole solver's figure (its four casts included), the sub-step stages' own, and each stage.
# Usage, from the worktree: bench/vehicle/count_wheel_instructions.sh [build dir]
set -e
build=${1:-build/release}
out=$(mktemp -d)
valgrind --tool=callgrind --callgrind-out-file="$out/cg" \
  "$build/bench/vehicle/bench_vehicle" --benchmark_filter=physics_step_driving \
  --benchmark_min_time=0.05 >/dev/null 2>"$out/log"
callgrind_annotate --inclusive=yes "$out/cg" 2>/dev/null | tr -d , >"$out/incl"
callgrind_annotate --inclusive=yes --tree=caller "$out/cg" 2>/dev/null | tr -d , >"$out/tree"
inclusive() { grep -m1 "WheelSolver::$1(" "$out/incl" | awk '{print $1}'; }
# Calls of Run: every physics step of the run, the 8 s the car drives up to speed included.
steps=$(sed -n 's/.*< .*PhysicsWorld::Impl::RunVehicles(float) (\([0-9]*\)x).*/\1/p' "$out/tree" | head -1)
per=$((steps * 20 * 4))
echo "steps $steps, wheel sub-steps $per"
echo "whole solver, casts included: $(( $(inclusive Run) / per )) instructions per wheel per sub-step"
total=0
for stage in IntegrateSpinAndSuspension HardStops PrepareTyres SolveTyres FinishTyres Advance; do
  n=$(inclusive $stage); n=${n:-0}
  total=$((total + n))
  echo "  $stage: $((n / per))"
done
echo "sub-step stages together:     $((total / per)) instructions per wheel per sub-step"
echo "  per step: CastWheels $(( $(inclusive CastWheels) / steps )) per step"
rm -rf "$out"
