
/*
 * Holds C functions that leave their results in file-level variables: the two doubling routines
 * store to different globals, the tally adds to a total and the scan counts in a global. Execution
 * starts in main, which runs _2initializer, then _44__main__Fv, then _2cleaner.
 */
#line 1 "clike.cpp" /0



/* The last enumerator follows 4 and so is 5, the number used in the switch and in main's
   comparison. */
typedef int bool;enum _73_6Colour { _6Colour__red  , _6Colour__green=4  , _6Colour__blue };
enum _17_11_4private_1 { _11_4private_1__limit=12 };

int _47__0counter=3;
unsigned long _74__0total=0;
char _32__0banner[]="clike \"demo\"\n";
char _48__0letters[8]={ 0 };
long _75__0wide=0;
#line 13 "clike.cpp" /0
void _12_twice__Fi(int _40___156765__x) {(_47__0counter=_40___156765__x*2);}
void _15_twice__Fl(long _40___156765__x) {(_75__0wide=_40___156765__x+_40___156765__x);}
#line 16 "clike.cpp" /0
void _37_bump__FRii(int *_33___156765__r, int _83___156765__by) 
{
    ((*_33___156765__r)=((*_33___156765__r))+_83___156765__by);
}
#line 21 "clike.cpp" /0
int _85_pick__F6Colour(enum _73_6Colour _16___156765__c) 
{
    switch(((_16___156765__c)))
    {case (0) : 
        {auto  int _Return_Var=1;return _Return_Var;}
        /* Falls through to case 5 after counting, so 4 and 5 both return 2, but only 4 changes the
           counter. */
        case (4) : 
        (_47__0counter++);
        case (5) : 
        {auto  int _Return_Var=2;return _Return_Var;}
        default : break;}


    {auto  int _Return_Var=0;return _Return_Var;}
}



/* Sits at file scope but is used by the tally alone; it must outlive each call for the count to
   grow. */
static  int _40__1lscalls__0=0;
#line 36 "clike.cpp" /0
/* Adds the running count, not 1: three calls from zero add 1 + 2 + 3 = 6. */
void _48_tally__Fv(void) 
{

    (_40__1lscalls__0++);
    (_74__0total=_74__0total+(_40__1lscalls__0));
}
#line 43 "clike.cpp" /0
/* Restarts the shared counter, so an earlier count is lost; the loop ends at the terminator or at
   a space (32). */
void _43_scan__FPCc(const  char *_1___156765__text) 
{
    (_47__0counter=0);
    while( (( ((*_1___156765__text) ) ? 1 : 0)) ) 
    {if (((((*_1___156765__text))==32))) 
            {goto done;}
        (_47__0counter++);
        (_1___156765__text++);}

    /* Reached by the goto and by the normal loop end alike, so the last letter is cleared either
       way. */
    done:
        ((_48__0letters[7])=0);
}
#line 56 "clike.cpp" /0
void _2initializer(void);void _2cleaner(void);int _44__main__Fv(void) 
{
    auto  int value=2;
    auto  enum _73_6Colour shade;
    (shade=  5);
    ((_48__0letters[0])=97);
    {auto  int i=1;while( ((i<8)) ) 
        {{((_48__0letters[i])=(((_48__0letters[(i-1)]))+1));}(i++);}}
    /* The test holds, as shade was just set to 5: value goes from 2 to 14, and the 14-byte banner
       makes total 28. */
    if ((((shade)==5))) 
        {(value+=12);}
    (_74__0total=(value+sizeof( _32__0banner )));
    {auto  int _Return_Var=0;return _Return_Var;}
}
#pragma save nolines
void _2init_module_clike_1cpp(void) 
{
    
}

void _2destr_module_clike_1cpp(void) 
{
    
}


#pragma restore

#line 56 "clike.cpp" /0
int main(void) { int ret_val;_2initializer();(ret_val=_44__main__Fv());_2cleaner();return ret_val;}
