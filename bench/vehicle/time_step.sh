#!/bin/sh
# The physics step against the Bullet floor by time, pinned to one core: ROUNDS rounds (default
# 3), each the fastest of 8 repetitions of both benchmarks in one process, with the load average
# at its start. On a shared machine the load says how far to trust a round; the fastest
# repetition is the one least disturbed. Usage: bench/vehicle/time_step.sh [build dir] [rounds]
build=${1:-build/release}
rounds=${2:-3}
i=1
while [ "$i" -le "$rounds" ]; do
  load=$(uptime | sed 's/.*average: //')
  taskset -c 0 "$build/bench/vehicle/bench_vehicle" --benchmark_filter='physics_step_driving|BulletFloor' \
    --benchmark_min_time=0.2 --benchmark_repetitions=8 2>/dev/null |
    awk -v r="$i" -v l="$load" '/^BM_Step\/physics_step_driving /{if (!s || $2 < s) s = $2}
      /^BM_BulletFloor /{if (!f || $2 < f) f = $2}
      END {printf "round %d: physics step %d ns, Bullet floor %d ns, ratio %.2f (load %s)\n", r, s, f, s / f, l}'
  i=$((i + 1))
done
