// Stamps a cut into the face mask. Passes 0 and 1 stamp a Sub cut (dug: 0),
// passes 2 and 3 an Add cut (filled back: 1). The second pass of each pair
// repeats the first, so a mask stays right whichever of the two runs.
// @pass 0 blend=off ztest=off zwrite=off cull=off
// @pass 1 blend=off ztest=off zwrite=off cull=off
// @pass 2 blend=off ztest=off zwrite=off cull=off
// @pass 3 blend=off ztest=off zwrite=off cull=off
out vec4 o_Color;

void main() {
#if defined(PASS_0) || defined(PASS_1)
  o_Color = vec4(0.0);
#else
  o_Color = vec4(1.0);
#endif
}
