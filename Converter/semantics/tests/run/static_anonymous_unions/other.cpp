// A file-scope static anonymous union of the same shape as main.cpp's.
static union { int level; unsigned int ulevel; };

int other_store(int v) {
  level = v;
  return (int)ulevel + 1;
}
