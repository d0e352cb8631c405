// SDL's renderer as the presenter: only the changed rows go into the texture, which the renderer then scales.
#include "compat/sdl/texture_presenter.h"

#include <cstddef>

namespace sdl {

TexturePresenter::TexturePresenter(SDL_Renderer* renderer, int pictureWidth, int pictureHeight)
    : renderer_(renderer)
    , pictureWidth_(pictureWidth)
    , pictureHeight_(pictureHeight)
{
}

bool TexturePresenter::Open(const PresentTarget&)
{
    if (renderer_ == nullptr)
        return false;
    // The texture in the window's own format, so that drawing it is a plain copy.
    texture_ = SDL_CreateTexture(
        renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, pictureWidth_, pictureHeight_);
    return texture_ != nullptr;
}

void TexturePresenter::Close()
{
    if (texture_ != nullptr)
        SDL_DestroyTexture(texture_);
    if (renderer_ != nullptr)
        SDL_DestroyRenderer(renderer_);
    texture_ = nullptr;
    renderer_ = nullptr;
}

void TexturePresenter::Clear()
{
    if (renderer_ == nullptr)
        return;
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, SDL_ALPHA_OPAQUE);
    SDL_RenderClear(renderer_);
    SDL_RenderPresent(renderer_);
}

void TexturePresenter::Present(const PresentConversion& picture, RowSpan rows, const MonitorLayout& layout)
{
    if (rows.first != rows.last) {
        SDL_Rect area { 0, rows.first, pictureWidth_, rows.last - rows.first };
        SDL_UpdateTexture(texture_, &area, picture.Row(rows.first), picture.Pitch());
    }
    // Scaled into each monitor with its aspect kept; what the picture does not cover stays black.
    SDL_RenderClear(renderer_);
    for (std::size_t i = 0; i < layout.Monitors().size(); ++i) {
        const SDL_Rect area = layout.PictureInWindow(i);
        SDL_RenderCopy(renderer_, texture_, nullptr, &area);
    }
    SDL_RenderPresent(renderer_);
}

} // namespace sdl
