// Allocation functions at file scope may be neither static nor inline
// (an inline one would stay in its module, as a static one does): each
// message says which word it refuses. A declaration without a body is not
// inline-defined and is taken.
inline void *operator new(unsigned int size) { return 0; }       // expect T426
static inline void operator delete(void *p) {}                   // expect T238
static void *operator new[](unsigned int size) { return 0; }     // expect T238
inline void operator delete[](void *p) {}                        // expect T426
void operator delete[](void *p);

int main() { return 0; }
