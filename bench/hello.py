# hello: start-up; run as python3 -c (bench/run.py INLINE)
print("hello")
