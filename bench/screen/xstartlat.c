// Build: apt-get install -y libx11-dev && cc -O2 -o xstartlat xstartlat.c -lX11
// xstartlat NAME PX PY RRGGBB TIMEOUT_MS -- CMD ARGS...
// Starts CMD and polls the X server every ~1 ms: prints "mapped_ms usable_ms" where mapped is the
// first viewable top-level whose WM_NAME contains NAME, usable the first time the root pixel at
// PX,PY has colour RRGGBB (e.g. the grid's first row painted). Then SIGTERMs CMD (then SIGKILL).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>
#include <signal.h>
#include <sys/wait.h>
static double now_ms(void){struct timespec t;clock_gettime(CLOCK_MONOTONIC,&t);return t.tv_sec*1e3+t.tv_nsec/1e6;}
// Windows come and go while the tree is walked: an error about one that has gone is no failure.
static int ignore(Display*d,XErrorEvent*e){(void)d;(void)e;return 0;}
static int find(Display*d,Window w,const char*name,int depth){
  Window r,p,*ch; unsigned n;
  if(!XQueryTree(d,w,&r,&p,&ch,&n)) return 0;
  int found=0;
  for(unsigned i=0;i<n&&!found;i++){
    char*nm=NULL; XWindowAttributes a;
    if(XFetchName(d,ch[i],&nm)&&nm){ if(strstr(nm,name)&&XGetWindowAttributes(d,ch[i],&a)&&a.map_state==IsViewable) found=1; XFree(nm);}
    if(!found&&depth<2) found=find(d,ch[i],name,depth+1);
  }
  if(ch) XFree(ch); return found;
}
int main(int argc,char**argv){
  if(argc<8){fprintf(stderr,"usage\n");return 2;}
  const char*name=argv[1]; int px=atoi(argv[2]),py=atoi(argv[3]); unsigned long col=strtoul(argv[4],0,16); double to=atof(argv[5]);
  Display*d=XOpenDisplay(NULL); if(!d) return 1; Window root=DefaultRootWindow(d);
  XSetErrorHandler(ignore);
  double t0=now_ms(); pid_t pid=fork();
  if(pid==0){ setpgid(0,0); execvp(argv[7],argv+7); _exit(127);} 
  double mapped=-1,usable=-1;
  while(now_ms()-t0<to){
    if(mapped<0 && find(d,root,name,0)) mapped=now_ms()-t0;
    if(usable<0){ XImage*im=XGetImage(d,root,px,py,1,1,AllPlanes,ZPixmap); if(im){ if((XGetPixel(im,0,0)&0xffffff)==col) usable=now_ms()-t0; XDestroyImage(im);} }
    if(mapped>=0&&usable>=0) break;
    usleep(500);
  }
  printf("%.1f %.1f\n",mapped,usable); fflush(stdout);
  kill(-pid,SIGTERM); for(int i=0;i<50;i++){ if(waitpid(pid,0,WNOHANG)==pid) return 0; usleep(100000);} kill(-pid,SIGKILL); waitpid(pid,0,0);
  return 0;
}
