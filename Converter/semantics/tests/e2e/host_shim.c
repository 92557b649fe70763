/* Linked into every translated program of the run corpus: the memory pool
   set-up that the link object calls (declared there as returning int),
   which the host's malloc does not need. */
int init_mempool(void *pool, unsigned int size) {
  (void)pool;
  (void)size;
  return 0;
}
