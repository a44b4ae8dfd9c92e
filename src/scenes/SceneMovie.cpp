/*
 * Plays one full-screen movie for a scene through the global movie object and two textures owned
 * by the SceneMovie. Opening frees the old pair and recreates the movie; each draw moves a new
 * picture from the system-memory texture to the render target and stretches that over the screen.
 * Closing frees the textures and destroys the movie.
 */
#include "scenes/SceneMovie.h"

#include "Dxtools/Dshowtool.h"
#include "Dxtools/GrpManager.h"
#include "Dxtools/GrpSprite.h"
#include "_SrcOld/soundproc.h"
#include "arcade/GameSettings.h"
#include "host/result.h"
#include "scenes/SceneManager.h"

namespace {
// The bottom of the DirectShow volume scale, which is silence.
constexpr int kSilent = -10000;
constexpr uint8_t kLinearFilter = 2;
}  // namespace

int SceneMovieVolume() {
  if (AttractSoundMuted()) return kSilent;
  return SettingsVolumeToCentibels(LoadedSettings ? LoadedSettings->BgmVolume : 0);
}

int OpenSceneMovie(SceneMovie* movie, const char* path, int withAudio) {
  if (!movie) return 0;
  FreeSceneMovieTextures(movie);
  DestroyMovie();
  CreateMovie(DeviceWindow);
  // The textures were already freed above, so a failed open leaves both handles null.
  if (!CurrentMovie || OpenMovie(path, withAudio) != host::kResultOk) {
    MoviePlaying = 0;
    return 0;
  }
  if (MovieNotifyMessage) SetMovieNotifyWindow(MovieOwnerWindow);
  movie->width = CurrentMovie->width;
  movie->height = CurrentMovie->height;
  movie->target = CreateRenderTarget(movie->width, movie->height, static_cast<gfx::Format>(CurrentMovie->format));
  TextureWrapper* target = HandleWrapper(movie->target);
  // The target may have been created in another format than the movie's, so the frame texture
  // takes the target's real format to match it in the surface copy.
  gfx::Format format = target && target->texture ? target->desc.format : static_cast<gfx::Format>(CurrentMovie->format);
  movie->frame = CreateSystemMemTexture(movie->width, movie->height, format);
  MovieLoop = 0;
  CurrentMovie->grabPath = kMovieGrabOpen;
  MoviePlaying = 1;
  PlayMovie();
  SetMovieVolume(SceneMovieVolume());
  return 1;
}

void DrawSceneMovie(SceneMovie* movie, int layer) {
  if (!movie || !HandleWrapper(movie->target)) return;
  // Without a new picture the target keeps the last one, which is drawn again.
  if (CopyMovieFrameToTexture(movie->frame)) CopyTextureSurface(HandleWrapper(movie->frame), HandleWrapper(movie->target));
  uint8_t filter = CurrentTextureFilter;
  CurrentTextureFilter = kLinearFilter;
  SubmitSprite(nullptr, movie->target, 0, 0, ScreenWidth, ScreenHeight, 0, 0, movie->width, movie->height,
               0xFFFFFFFFu, 0, layer);
  CurrentTextureFilter = filter;
}

void FreeSceneMovieTextures(SceneMovie* movie) {
  if (!movie) return;
  FreeTexture(movie->target);
  FreeTexture(movie->frame);
  movie->target = nullptr;
  movie->frame = nullptr;
}

void CloseSceneMovie(SceneMovie* movie) {
  FreeSceneMovieTextures(movie);
  DestroyMovie();
}
