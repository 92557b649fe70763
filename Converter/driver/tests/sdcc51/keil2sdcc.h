/* Included by sdcc before every C file the sdcc-backed C51 stand-in
   compiles: the Keil C51 words become sdcc's. Together with keil2sdcc.sed
   it stands in for C51's syntax, which sdcc spells differently; Keil C51
   itself cannot run here. */
#ifndef KEIL2SDCC_H
#define KEIL2SDCC_H
#define xdata __xdata
#define code __code
#define data __data
#define idata __idata
#define pdata __pdata
#define bdata __data
#define near __data
#define far __xdata
#define bit __bit
/* Memory models and function attributes that sdcc decides otherwise
   (--stack-auto makes every function reentrant). */
#define reentrant
#define small
#define compact
#define large
#define alien
#endif
