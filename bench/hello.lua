-- hello: start-up; run as lua5.4 -e (bench/run.py INLINE)
print("hello")
