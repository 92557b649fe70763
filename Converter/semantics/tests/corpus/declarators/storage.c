// ec++ only: g++ refuses auto and register at file scope even with an
// initializer; here only the declaration without one is refused.
auto int fileAuto;                    // expect T415
register int fileRegister;            // expect T415
auto int initialisedAuto = 1;
