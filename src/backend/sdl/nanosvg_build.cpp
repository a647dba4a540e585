// nanosvg's implementation (third_party/nanosvg), built with SDL's C library in place of the
// C runtime's, as SDL_image builds it, so that its pictures are SDL_image's.
#include <SDL2/SDL.h>

#define free SDL_free
#define malloc SDL_malloc
#undef memcpy
#define memcpy SDL_memcpy
#undef memset
#define memset SDL_memset
#define qsort SDL_qsort
#define realloc SDL_realloc
#define sscanf SDL_sscanf
#undef strchr
#define strchr SDL_strchr
#undef strcmp
#define strcmp SDL_strcmp
#undef strncmp
#define strncmp SDL_strncmp
#undef strncpy
#define strncpy SDL_strlcpy
#define strlen SDL_strlen
#define strstr SDL_strstr
#define strtol SDL_strtol
#define strtoll SDL_strtoll
#define acosf SDL_acosf
#define atan2f SDL_atan2f
#define cosf SDL_cosf
#define ceilf SDL_ceilf
#define fabs SDL_fabs
#define fabsf SDL_fabsf
#define floorf SDL_floorf
#define fmodf SDL_fmodf
#define pow SDL_pow
#define sinf SDL_sinf
#define sqrt SDL_sqrt
#define sqrtf SDL_sqrtf
#define tanf SDL_tanf
#define roundf SDL_roundf
#ifndef FLT_MAX
#define FLT_MAX 3.402823466e+38F
#endif

#define NANOSVG_IMPLEMENTATION
#include <nanosvg.h>
#define NANOSVGRAST_IMPLEMENTATION
#include <nanosvgrast.h>

// nsvgRasterize for one band of rows: the same steps, leaving out the shapes that lie wholly
// above or below the band (with room for their stroke's width and joins), which would add
// nothing to its rows. So each band costs what its own rows hold, not the whole picture's
// flattening and sorting again.
/// The flattened edges of one paint moved into the band and filled, as nsvgRasterize does.
static void ldFillEdges(NSVGrasterizer* r, float tx, float ty, float scale, NSVGpaint* paint, float opacity, char fillRule) {
  for (int i = 0; i < r->nedges; i++) {
    NSVGedge* e = &r->edges[i];
    e->x0 = tx + e->x0;
    e->y0 = (ty + e->y0) * NSVG__SUBSAMPLES;
    e->x1 = tx + e->x1;
    e->y1 = (ty + e->y1) * NSVG__SUBSAMPLES;
  }
  if (r->nedges != 0) qsort(r->edges, r->nedges, sizeof(NSVGedge), nsvg__cmpEdge);
  NSVGcachedPaint cache;
  nsvg__initPaint(&cache, paint, opacity);
  nsvg__rasterizeSortedEdges(r, tx, ty, scale, &cache, fillRule);
}

void ldRasterizeBand(NSVGrasterizer* r, NSVGimage* image, float tx, float ty, float scale, unsigned char* dst, int w,
                     int h, int stride) {
  int i;

  r->bitmap = dst;
  r->width = w;
  r->height = h;
  r->stride = stride;
  if (w > r->cscanline) {
    r->cscanline = w;
    r->scanline = (unsigned char*)realloc(r->scanline, w);
    if (r->scanline == NULL) return;
  }
  for (i = 0; i < h; i++) memset(&dst[i * stride], 0, w * 4);

  for (NSVGshape* shape = image->shapes; shape != NULL; shape = shape->next) {
    if (!(shape->flags & NSVG_FLAGS_VISIBLE)) continue;
    const float reach = shape->stroke.type != NSVG_PAINT_NONE
                            ? shape->strokeWidth * scale * (shape->miterLimit > 1 ? shape->miterLimit : 1) + 2
                            : 2;
    if (shape->bounds[3] * scale + ty + reach < 0 || shape->bounds[1] * scale + ty - reach > (float)h) continue;

    if (shape->fill.type != NSVG_PAINT_NONE) {
      nsvg__resetPool(r);
      r->freelist = NULL;
      r->nedges = 0;
      nsvg__flattenShape(r, shape, scale);
      ldFillEdges(r, tx, ty, scale, &shape->fill, shape->opacity, shape->fillRule);
    }
    if (shape->stroke.type != NSVG_PAINT_NONE && (shape->strokeWidth * scale) > 0.01f) {
      nsvg__resetPool(r);
      r->freelist = NULL;
      r->nedges = 0;
      nsvg__flattenShapeStroke(r, shape, scale);
      ldFillEdges(r, tx, ty, scale, &shape->stroke, shape->opacity, NSVG_FILLRULE_NONZERO);
    }
  }
  nsvg__unpremultiplyAlpha(dst, w, h, stride);
  r->bitmap = NULL;
  r->width = 0;
  r->height = 0;
  r->stride = 0;
}
