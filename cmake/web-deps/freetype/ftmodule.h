/* The FreeType modules the game's fonts need: OpenType with CFF outlines (the game's font)
   and TrueType (the desktop's fallback), drawn anti-aliased (SDL_ttf's blended text). Each
   format's own hinter; no auto-hinter (a CFF or an instructed TrueType font never asks for
   it), no Type 1, CID, PFR, Type 42, Windows, PCF or BDF fonts, no monochrome, SDF or SVG
   renderers. Replaces FreeType's own list (include/freetype/config/ftmodule.h). */
FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )
FT_USE_MODULE( FT_Driver_ClassRec, cff_driver_class )
FT_USE_MODULE( FT_Module_Class, psaux_module_class )
FT_USE_MODULE( FT_Module_Class, psnames_module_class )
FT_USE_MODULE( FT_Module_Class, pshinter_module_class )
FT_USE_MODULE( FT_Module_Class, sfnt_module_class )
FT_USE_MODULE( FT_Renderer_Class, ft_smooth_renderer_class )
