artist="a"
artist="b"
=""
key=novalue
