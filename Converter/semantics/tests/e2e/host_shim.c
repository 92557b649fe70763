/* Linked into every translated program of the run corpus: the memory pool
   set-up that the lowered main calls, which the host's malloc does not need. */
void init_mempool(void *pool, unsigned int size) {
  (void)pool;
  (void)size;
}
