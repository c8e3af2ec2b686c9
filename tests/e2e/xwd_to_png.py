# Turns an XWD screenshot (ZPixmap, 24 or 32 bits per pixel) into a PNG: xwd_to_png.py IN OUT.
import struct, sys, zlib
def load(path):
    b=open(path,'rb').read()
    u=lambda o: struct.unpack('>I',b[o:o+4])[0]
    hdr=u(0); w=u(16); h=u(20); order=u(28); bpp=u(44); line=u(48); ncol=u(76); redmask=u(56)
    data=hdr+ncol*12; step=bpp//8
    rows=[]
    for y in range(h):
        r=bytearray()
        for x in range(w):
            at=data+y*line+x*step
            px=b[at:at+step]
            v=int.from_bytes(px,'little' if order==0 else 'big')
            if redmask==0xFF0000: R,G,B=(v>>16)&255,(v>>8)&255,v&255
            else: R,G,B=v&255,(v>>8)&255,(v>>16)&255
            r+=bytes((R,G,B))
        rows.append(bytes(r))
    return w,h,rows
def png(path,w,h,rows):
    raw=b''.join(b'\0'+r for r in rows)
    def chunk(t,d): return struct.pack('>I',len(d))+t+d+struct.pack('>I',zlib.crc32(t+d)&0xffffffff)
    open(path,'wb').write(b'\x89PNG\r\n\x1a\n'+chunk(b'IHDR',struct.pack('>IIBBBBB',w,h,8,2,0,0,0))+chunk(b'IDAT',zlib.compress(raw))+chunk(b'IEND',b''))
w,h,rows=load(sys.argv[1]); png(sys.argv[2],w,h,rows)
