// Presenting through SDL's renderer: the converted picture in a streaming texture, scaled into each monitor.
#ifndef ZU5_COMPAT_SDL_TEXTURE_PRESENTER_H
#define ZU5_COMPAT_SDL_TEXTURE_PRESENTER_H

#include <SDL.h>

#include "compat/sdl/presenter.h"

namespace sdl {

class TexturePresenter final : public Presenter {
public:
    // Draws with `renderer` (null where SDL could make none), which it then owns.
    TexturePresenter(SDL_Renderer* renderer, int pictureWidth, int pictureHeight);
    ~TexturePresenter() override { Close(); }
    TexturePresenter(const TexturePresenter&) = delete;
    TexturePresenter& operator=(const TexturePresenter&) = delete;

    // False where there is no renderer, or it makes no texture.
    bool Open(const PresentTarget& target) override;
    void Close() override;
    bool NeedsArgb() const override { return true; }
    bool HasRenderer() const { return renderer_ != nullptr; }

    void Clear() override;
    void Present(const PresentConversion& picture, RowSpan rows, const MonitorLayout& layout) override;

private:
    SDL_Renderer* renderer_;
    SDL_Texture* texture_ = nullptr;
    int pictureWidth_;
    int pictureHeight_;
};

} // namespace sdl

#endif
