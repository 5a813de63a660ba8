#!/usr/bin/env python3
"""Independent double-precision solution of the full-wave microstrip method, for the expected
values of tests/lines/full_wave_test.cpp.

The same one-term spectral-domain Galerkin method as src/lines/full_wave.cpp (basis J0(kx w/2),
the asymptote (1 + sin(w kx)) / (kx^2 + k0^2) subtracted and integrated in closed form), but in
double, with scipy's adaptive quadrature out to where the integrands have vanished, scipy's
exact E1 and Ei, and the large-kx Green's function continuous with its neighbour.

    python3 tests/lines/full_wave_reference.py EPS_R H_CM W_CM F_GHZ

needs python3-scipy (Debian). Takes a few seconds per line.
"""
import math, sys
import numpy as np
from scipy import integrate, special, optimize

def green_eef(er, h, k0, bsq, kx):
    k0s = k0*k0
    g = kx*kx + bsq
    u = -math.sqrt(g - k0s)
    if er*k0s >= g:
        v = math.sqrt(er*k0s - g)
        if v == 0: v = 1e-9*k0
        c, s = math.cos(h*v), math.sin(h*v)
        te = v*c - u*s; tm = er*u*c + v*s
        return ((er*k0s - bsq)*u*c/te + (k0s - bsq)*v*s/te)*s/tm
    v = -math.sqrt(g - er*k0s)
    t = -math.tanh(-h*v)   # sinh/cosh of h v, written stably
    return ((er*k0s - bsq)*u/(v - u*t) - (k0s - bsq)*v*t/(v - u*t))*t/(er*u - v*t)

def green_z0(er, h, k0, beta, bsq, kx):
    k0s = k0*k0
    g = kx*kx + bsq
    u = -math.sqrt(g - k0s)
    if er*k0s >= g:
        v = math.sqrt(er*k0s - g)
        if v == 0: v = 1e-9*k0
        c, s = math.cos(h*v), math.sin(h*v)
        return beta*u*s/((er*u*c + v*s)*v)
    v = -math.sqrt(g - er*k0s)
    t = -math.tanh(-h*v)
    return beta*u*t/((er*u - v*t)*v)

def tail(k0, w, quarter):
    x = w*k0
    return (special.exp1(x)*math.exp(x) + special.expi(x)*math.exp(-x))*0.5/k0 + quarter

def integrate_all(f, pts, top):
    tot = 0
    for a, b in zip(pts[:-1], pts[1:]):
        r, _ = integrate.quad(f, a, b, limit=400, epsabs=0, epsrel=1e-11)
        tot += r
    # beyond: oscillating, decaying; quad in chunks of a few periods
    a = pts[-1]
    while a < top:
        b = a*1.5
        r, _ = integrate.quad(f, a, b, limit=800, epsabs=0, epsrel=1e-10)
        tot += r
        a = b
    return tot

def eef(er, h, w, k0, x, top_factor=2000):
    beta = math.sqrt(x)*k0; bsq = beta*beta
    A = 2*(k0*k0/2 - bsq/(er+1))/(w*math.pi)
    def f(kx):
        j0 = special.j0(w*kx/2)
        return green_eef(er, h, k0, bsq, kx)*j0*j0 - A*(1 + math.sin(w*kx))/(kx*kx + k0*k0)
    kb2 = er*k0*k0 - bsq
    pts = [0.0, k0]
    if kb2 > 0: pts.append(math.sqrt(kb2))
    pts.append(math.sqrt(er)*k0)
    pts = sorted(set(pts))
    pts.append(max(10/h, 10/w, 100*k0))
    top = top_factor*max(1/h, 1/w, k0)
    return integrate_all(f, pts, top) + A*tail(k0, w, math.pi/(2*k0))

def z0_of(er, h, w, k0, ee, top_factor=2000):
    beta = -math.sqrt(ee)*k0; bsq = beta*beta
    C = 2*beta/(w*math.pi*(er+1))
    def f(kx):
        j0 = special.j0(w*kx/2)
        return green_z0(er, h, k0, beta, bsq, kx)*j0*j0 - C*(1 + math.sin(w*kx))/(kx*kx + k0*k0)
    kb2 = er*k0*k0 - bsq
    pts = [0.0, k0]
    if kb2 > 0: pts.append(math.sqrt(kb2))
    pts.append(math.sqrt(er)*k0)
    pts = sorted(set(pts))
    pts.append(max(10/h, 10/w, 100*k0))
    top = top_factor*max(1/h, 1/w, k0)
    S = -integrate_all(f, pts, top) - C*tail(k0, w, math.pi/(2*k0))
    return 120*S/k0

def solve(er, h_cm, w_cm, f_ghz):
    h = h_cm/100; w = w_cm/100
    k0 = 6.2831853*f_ghz/0.3
    eq = (er+1)/2 + 0.5*(er-1)/math.sqrt(1+10*h/w)
    lo, hi = 0.9*(eq - 1) + 1, 0.999*er
    if hi <= lo: hi = 1 + 0.999*(er - 1)
    # scan for the sign change
    xs = np.linspace(lo, hi, 30)
    fs = [eef(er, h, w, k0, x) for x in xs]
    for i in range(1, len(xs)):
        if fs[i-1]*fs[i] < 0:
            ee = optimize.brentq(lambda x: eef(er, h, w, k0, x), xs[i-1], xs[i], xtol=1e-10)
            return ee, z0_of(er, h, w, k0, ee)
    return None, None

if __name__ == '__main__':
    er, h, w, f = map(float, sys.argv[1:5])
    ee, z = solve(er, h, w, f)
    print('%g %g %g %g -> eps_eff %.5f z0 %.4f' % (er, h, w, f, ee, z))
