// Conversions to a base: through a private or protected derivation the
// pointer, the reference and the argument are refused with 299; a public
// base two levels up is reached by one conversion (base_conversion_shape.c).
struct Root { int r; };
struct Hidden : private Root { int h; };
struct Guarded : protected Root { int g; };
struct Open : public Root { int o; };
void take(Root *);
void takeRef(const Root &);
void convert(Hidden *ph, Guarded *pg, Guarded &rg, Open *po) {
  Root *p = ph;        // expect T299
  Root &r = rg;        // expect T299
  take(pg);            // expect T299
  takeRef(*ph);        // expect T299
  p = po;
}
