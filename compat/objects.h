// The life of every DirectDraw object: one reference count per object, freeing at zero, misuse recorded, kept until
// reset.
#ifndef ZU5_COMPAT_OBJECTS_H
#define ZU5_COMPAT_OBJECTS_H

#include <windows.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace compat {

// The part shared by every object, whichever interfaces it offers. A freed object stays in memory until ResetObjects,
// so that a late call on it is recorded as an error instead of touching freed memory.
class ComObject {
public:
    explicit ComObject(std::string label);
    virtual ~ComObject() = default;
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

    const std::string& Label() const { return label_; }
    bool Alive() const { return alive_; }
    // One reference more; the new count (0, and an error in the journal, on a freed object).
    ULONG AddReference();
    // One reference less, freeing the object at zero; the new count (0, and an error, on a freed object).
    ULONG DropReference();
    // Frees the object whatever its count, as when it goes with the object it belongs to; nothing if already freed.
    void Free();
    // True for a live object; for a freed one false, with an error in the journal naming `call`.
    bool CheckAlive(const char* call) const;

protected:
    // Gives up what the object holds; called once, after it has been marked freed.
    virtual void OnFree() { }

private:
    std::string label_;
    ULONG references_ = 1;
    bool alive_ = true;
};

// A label for a new object of this kind: "kind" for the first and "kind #n" after (or always "kind #n" when numbered).
std::string NewLabel(const std::string& kind, bool alwaysNumbered);
// Deletes every object and restarts the labels.
void ResetObjects();
// Shared end of QueryInterface: stores `found` (null when the interface is not offered) and adds a reference.
HRESULT AnswerQuery(ComObject& object, void* found, LPVOID* out);

// Keeps the object until ResetObjects.
void KeepObject(std::unique_ptr<ComObject> object);

// Keeps the object until ResetObjects and returns it.
template <class T> T* Keep(std::unique_ptr<T> object)
{
    T* raw = object.get();
    KeepObject(std::move(object));
    return raw;
}

} // namespace compat

#endif
