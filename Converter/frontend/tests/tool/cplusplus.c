/* Seen as in a compilation: the translator defines __cplusplus. */
#ifdef __cplusplus
class Seen { public: int v; };
#else
int notSeen;
#endif
