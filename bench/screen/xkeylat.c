// Build: apt-get install -y libx11-dev libxext-dev libxtst-dev libxi-dev && cc -O2 -o xkeylat xkeylat.c -lX11 -lXext -lXtst -lXi
// xkeylat: send one key with XTest, then poll a screen region (MIT-SHM) until it stops changing.
// usage: xkeylat X Y W H KEYSYM [settle_ms=300] [timeout_ms=20000]
//   KEYSYM "@PX,PY" clicks mouse button 1 at PX,PY instead of pressing a key; several joined
//   by "+" ("@10,20+@30,40", "@10,20+Tab") are sent one after the other, each once the server has
//   taken in the one before (else it may report a release where the next click is).
// prints: first_change_ms last_change_ms grabs mean_grab_ms   (times from the key press)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
static double now_ms(void){struct timespec t;clock_gettime(CLOCK_MONOTONIC,&t);return t.tv_sec*1e3+t.tv_nsec/1e6;}
static int xi_opcode;
// Until the server has processed a release: its raw event reaches the root window.
static int wait_release(Display*d,int type){
  XFlush(d);
  double limit=now_ms()+5000;
  for(;;){
    while(XPending(d)){
      XEvent e; XNextEvent(d,&e);
      if(e.xcookie.type==GenericEvent&&e.xcookie.extension==xi_opcode&&e.xcookie.evtype==type)
        return 1;
    }
    double left=limit-now_ms();
    if(left<=0) return 0;
    struct pollfd p={ConnectionNumber(d),POLLIN,0};
    poll(&p,1,(int)left+1);
  }
}
int main(int argc,char**argv){
  if(argc<6){fprintf(stderr,"usage\n");return 2;}
  int x=atoi(argv[1]),y=atoi(argv[2]),w=atoi(argv[3]),h=atoi(argv[4]);
  double settle=argc>6?atof(argv[6]):300, timeout=argc>7?atof(argv[7]):20000;
  Display*d=XOpenDisplay(NULL); if(!d){fprintf(stderr,"no display\n");return 1;}
  Window root=DefaultRootWindow(d); int scr=DefaultScreen(d);
  enum{MAXEV=8}; int nev=0, click[MAXEV], px[MAXEV], py[MAXEV]; KeyCode kc[MAXEV];
  for(char*ev=strtok(argv[5],"+"); ev; ev=strtok(NULL,"+")){
    if(nev==MAXEV){fprintf(stderr,"too many events\n");return 2;}
    click[nev]=ev[0]=='@'; kc[nev]=0;
    if(click[nev]){ if(sscanf(ev+1,"%d,%d",&px[nev],&py[nev])!=2){fprintf(stderr,"bad click\n");return 2;} }
    else if(!(kc[nev]=XKeysymToKeycode(d,XStringToKeysym(ev)))){fprintf(stderr,"bad key %s\n",ev);return 2;}
    nev++;
  }
  if(!nev){fprintf(stderr,"no event\n");return 2;}
  XShmSegmentInfo si;
  XImage*im=XShmCreateImage(d,DefaultVisual(d,scr),DefaultDepth(d,scr),ZPixmap,NULL,&si,w,h);
  si.shmid=shmget(IPC_PRIVATE,im->bytes_per_line*im->height,IPC_CREAT|0600);
  si.shmaddr=im->data=shmat(si.shmid,0,0); si.readOnly=False;
  XShmAttach(d,&si); shmctl(si.shmid,IPC_RMID,0);
  size_t n=(size_t)im->bytes_per_line*h;
  XShmGetImage(d,root,im,x,y,AllPlanes);
  char*prev=malloc(n); memcpy(prev,im->data,n);
  if(nev>1){
    int op,evb,err,major=2,minor=2;
    if(!XQueryExtension(d,"XInputExtension",&op,&evb,&err)||XIQueryVersion(d,&major,&minor)!=Success){
      fprintf(stderr,"no XInput 2\n");return 1;}
    unsigned char bits[XIMaskLen(XI_LASTEVENT)]={0};
    XISetMask(bits,XI_RawButtonRelease); XISetMask(bits,XI_RawKeyRelease);
    XIEventMask mask={XIAllMasterDevices,sizeof bits,bits};
    XISelectEvents(d,root,&mask,1);
    xi_opcode=op;
  }
  if(click[0]){ XTestFakeMotionEvent(d,scr,px[0],py[0],0); XSync(d,False); }
  double t0=now_ms();
  for(int i=0;i<nev;i++){
    if(click[i]){
      if(i) XTestFakeMotionEvent(d,scr,px[i],py[i],0);
      XTestFakeButtonEvent(d,1,True,0); XTestFakeButtonEvent(d,1,False,0);
    } else { XTestFakeKeyEvent(d,kc[i],True,0); XTestFakeKeyEvent(d,kc[i],False,0); }
    if(i+1<nev&&!wait_release(d,click[i]?XI_RawButtonRelease:XI_RawKeyRelease)){
      fprintf(stderr,"release not seen\n");return 1;}
  }
  XFlush(d);
  double first=-1,last=-1; long grabs=0; double grabt=0;
  for(;;){
    double a=now_ms();
    XShmGetImage(d,root,im,x,y,AllPlanes);
    double b=now_ms(); grabs++; grabt+=b-a;
    if(memcmp(prev,im->data,n)){ memcpy(prev,im->data,n); last=b-t0; if(first<0) first=last; }
    double el=b-t0;
    if(first>=0 && el-last>settle) break;
    if(el>timeout) break;
  }
  printf("%.2f %.2f %ld %.3f\n",first,last,grabs,grabt/grabs);
  XShmDetach(d,&si); shmdt(si.shmaddr);
  return 0;
}
