// Reference counting, labels and the registry of every DirectDraw object made since the last reset.
#include "compat/objects.h"

#include <ddraw.h>

#include <map>

#include "compat/failures.h"
#include "compat/journal.h"
#include "compat/test_hooks.h"

namespace compat {

namespace {

// Owns each object handed to KeepObject until ResetObjects, so freeing one only marks it dead and
// its memory stays valid. AddReference, DropReference and AnswerQuery test that mark and journal
// misuse instead of acting on a dead object. Labels are numbered per kind, and the counts restart
// together with the list.
std::vector<std::unique_ptr<ComObject>> objects;
std::map<std::string, int> labelCounts;

} // namespace

ComObject::ComObject(std::string label)
    : label_(std::move(label))
{
}

ULONG ComObject::AddReference()
{
    if (!CheckAlive("AddRef"))
        return 0;
    return ++references_;
}

ULONG ComObject::DropReference()
{
    if (!alive_) {
        JournalError("Release past zero on " + label_);
        return 0;
    }
    // A new object starts with one reference, so a single release frees it. Free leaves the memory
    // in place, so the count can still be read below.
    if (--references_ == 0)
        Free();
    return references_;
}

void ComObject::Free()
{
    if (!alive_)
        return;
    // Marked before OnFree runs, so a release that comes back to this object from there cannot
    // free it twice.
    alive_ = false;
    references_ = 0;
    JournalFreed(label_);
    OnFree();
}

bool ComObject::CheckAlive(const char* call) const
{
    if (alive_)
        return true;
    JournalError(std::string(call) + " on freed " + label_);
    return false;
}

std::string NewLabel(const std::string& kind, bool alwaysNumbered)
{
    // An unseen kind starts at 0, so its first object gets 1.
    int n = ++labelCounts[kind];
    if (n == 1 && !alwaysNumbered)
        return kind;
    return kind + " #" + std::to_string(n);
}

void KeepObject(std::unique_ptr<ComObject> object)
{
    objects.push_back(std::move(object));
}

std::vector<std::string> LiveObjects()
{
    std::vector<std::string> labels;
    for (const auto& object : objects) {
        if (object->Alive())
            labels.push_back(object->Label());
    }
    return labels;
}

std::size_t ObjectsMade()
{
    return objects.size();
}

void ResetObjects()
{
    objects.clear();
    labelCounts.clear();
}

HRESULT AnswerQuery(ComObject& object, void* found, LPVOID* out)
{
    bool fail = InjectedFailure("QueryInterface");
    if (out == nullptr)
        return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (!object.CheckAlive("QueryInterface"))
        return DDERR_INVALIDOBJECT;
    if (fail || found == nullptr)
        return E_NOINTERFACE;
    object.AddReference();
    *out = found;
    return DD_OK;
}

} // namespace compat
