// The game's components register themselves from their own files; this file keeps the library
// non-empty before the first of them lands.
namespace crosswire_game {
int module_anchor = 0;
}
