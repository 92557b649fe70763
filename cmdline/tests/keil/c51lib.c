/* The part of the C51 run-time library that translated programs call and
   sdcc's library lacks, linked in by the BL51 stand-in: the link object's
   memory pool set-up. The programs of these tests allocate nothing. */
int init_mempool(void __xdata *pool, unsigned int size) {
  (void)pool;
  (void)size;
  return 0;
}
