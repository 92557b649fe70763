/* Each union's members share one storage, so writing one changes the other; _6Packet places such a
   union before its length. */
typedef int bool;

union _4Word{

     int w;
     char b[2];

};


union _Q26Packet6_anon0{

     int raw;
     char tag;

};


struct _6Packet{

     union _Q26Packet6_anon0 _anon0_field;
     int len;

};


