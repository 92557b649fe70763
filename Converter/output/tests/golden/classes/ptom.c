/* Expected C with struct layouts alone; no member function is written for either. */
typedef int bool;

struct _5_ptom{

     int _offset;
     int _vidx;
     void *_pmeth;

};


struct _4User{

     int n;

};


