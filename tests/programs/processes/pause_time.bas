# Pause takes seconds with their fraction; a negative time does not wait.
# expect: ok
.global t double 0
    dim t
    runwait "date +%s%N > start"
    pause 0.25
    pause -5
    runwait "s=$(cat start); e=$(date +%s%N); d=$(( (e - s) / 1000000 )); [ $d -ge 250 ] && [ $d -lt 5000 ] && echo ok"
    end
