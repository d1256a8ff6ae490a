// The array value: constructors, storage, release, the deep copy and its
// link sharing, element access and the process-wide constants.
#include "arraylib/mw_array.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "arraylib/mw_array_internal.h"
#include "foundation/error_model.h"

// --- Constants ---------------------------------------------------------------
// The tag-only constants are constant-initialised: complete before any code
// of the process runs.
const _mwArray mwNotSupplied(_mwArray::TagOnly{}, mwTypeNotSupplied);
const _mwArray mwReserved5(_mwArray::TagOnly{}, mwTypeReserved5);
const _mwArray mwReserved6(_mwArray::TagOnly{}, mwTypeReserved6);
const _mwArray mwEmptyArray(_mwArray::TagOnly{}, mwTypeEmpty);
// Unlike the tag-only constants, this one and mwOne go through the float constructor, which is not
// constexpr, so a static initialiser in another source file may run before they hold their values.
const _mwArray mwZero(0.0f);
const _mwArray mwOne(1.0f);

// --- Helpers -------------------------------------------------------------------
void RaiseArrayError() { RaiseError(ZEP_ERR_ARRAY_DIMENSION); }

// The product is formed in 64 bits so that overflow shows: 65536 x 65536 gives 4294967296 and
// raises, where 32-bit arithmetic would wrap to 0. A zero dimension is valid and gives 0.
int32_t CheckedElementCount(int64_t rows, int64_t cols) {
  if (rows < 0 || cols < 0) RaiseArrayError();
  const int64_t n = rows * cols;
  if (n > INT32_MAX) RaiseArrayError();
  return static_cast<int32_t>(n);
}

namespace {

// Pushes the link at the head of the owner's list. Its list pointers are overwritten, so it must
// not be in a list already; refCount counts holders and is not touched.
void AddToOwner(mwSubscriptLink* link, _mwArray* owner) {
  link->owner = owner;
  link->prevOfOwner = nullptr;
  link->nextOfOwner = owner->namedBy;
  if (owner->namedBy) owner->namedBy->prevOfOwner = link;
  owner->namedBy = link;
}

void RemoveFromOwner(mwSubscriptLink* link) {
  _mwArray* owner = link->owner;
  // A null owner means the link is in no list, which makes a second removal harmless; ReleaseLink
  // relies on this.
  if (!owner) return;
  if (link->prevOfOwner) {
    link->prevOfOwner->nextOfOwner = link->nextOfOwner;
  } else {
    owner->namedBy = link->nextOfOwner;
  }
  if (link->nextOfOwner) link->nextOfOwner->prevOfOwner = link->prevOfOwner;
  link->prevOfOwner = nullptr;
  link->nextOfOwner = nullptr;
  link->owner = nullptr;
}

// Element storage taken away from an array and freed when this goes out of
// scope: a copy into an array may read from a nested element of that very
// array, so its old storage must outlive the copy.
class DetachedStorage {
 public:
  // Only the pointer is taken: inline elements stay in the array's own buffer, and inline_ keeps
  // that address so the destructor knows there is no block to free.
  explicit DetachedStorage(_mwArray& a) : type_(a.type), data_(a.data), inline_(a.inlineBuffer) {
    a.data = nullptr;
    if (a.type != mwTypeCell) a.isInline = 1;
    a.PoisonUnusedInlineBytes();
  }
  DetachedStorage(const DetachedStorage&) = delete;
  DetachedStorage& operator=(const DetachedStorage&) = delete;
  ~DetachedStorage() {
    if (!data_) return;
    if (type_ == mwTypeCell) {
      delete[] static_cast<_mwArray*>(data_);
    } else if (data_ != inline_) {
      PoolDeleteArray(static_cast<unsigned char*>(data_));
    }
  }

 private:
  mwType type_;
  void* data_;
  const void* inline_;
};

}  // namespace

// The holder's link pointer is overwritten without being released, so the holder must have none.
// As fresh starts false, copies share the link only after a caller sets it.
void AttachNewLink(_mwArray& holder, _mwArray& owner) {
  mwSubscriptLink* link = new mwSubscriptLink;
  if (!link) RaiseArrayError();
  link->fresh = false;
  link->refCount = 1;
  AddToOwner(link, &owner);
  holder.link = link;
}

void HoldLink(_mwArray& holder, mwSubscriptLink* link) {
  ++link->refCount;
  holder.link = link;
}

// --- Constructors ----------------------------------------------------------------
_mwArray::_mwArray() = default;

// A null text gives the same result as "": a 1 x 0 array whose block holds just the terminating
// zero.
_mwArray::_mwArray(const char* text) {
  const size_t length = text ? std::strlen(text) : 0;
  if (length > static_cast<size_t>(INT32_MAX) - 1) RaiseArrayError();
  type = mwTypeChar;
  rows = 1;
  cols = static_cast<int32_t>(length);
  unsigned char* block = PoolNewArray<unsigned char>(length + 1);
  if (!block) RaiseArrayError();
  if (length) std::memcpy(block, text, length);
  block[length] = 0;
  data = block;
  isInline = 0;
}

_mwArray::_mwArray(int r, int c) : type(mwTypeNumeric), rows(r), cols(c) { Allocate(true); }

_mwArray::_mwArray(int r, int c, int typeCode) { InitWithTypeCode(r, c, typeCode); }

_mwArray::_mwArray(int r, int c, const float* values) : type(mwTypeNumeric), rows(r), cols(c) {
  // Clearing is skipped because the values overwrite every element. With no elements data stays
  // null and values is not read.
  Allocate(false);
  const int32_t n = Numel();
  if (n) std::memcpy(Floats(), values, sizeof(float) * static_cast<size_t>(n));
}

_mwArray::_mwArray(int r, int c, const int* values) : type(mwTypeNumeric), rows(r), cols(c) {
  Allocate(false);
  const int32_t n = Numel();
  float* f = Floats();
  for (int32_t k = 0; k < n; ++k) f[k] = static_cast<float>(values[k]);
}

_mwArray::_mwArray(float x) : type(mwTypeNumeric), rows(1), cols(1) {
  Allocate(true);
  Floats()[0] = x;
}

_mwArray::_mwArray(int n) : type(mwTypeNumeric), rows(1), cols(1) {
  Allocate(true);
  Floats()[0] = static_cast<float>(n);
}

_mwArray::_mwArray(const _mwArray& other) : PoolObject() { CopyArray(*this, other); }

_mwArray::~_mwArray() {
  // Release drops only the link this array holds. Links in namedBy belong to other holders, so
  // they are detached below, not deleted.
  Release();
  // References that name this array must not write into it once it is gone.
  while (namedBy) RemoveFromOwner(namedBy);
  // The object's bytes may be used again by whatever comes next.
  UnpoisonBytes(inlineBuffer, sizeof inlineBuffer);
}

_mwArray& _mwArray::operator=(const _mwArray& value) {
  AssignArray(*this, value);
  return *this;
}

void _mwArray::Assign(const _mwArray& value) { AssignArray(*this, value); }

// --- Storage ------------------------------------------------------------------------
void _mwArray::Allocate(bool zero) {
  // Earlier storage is not freed here: data is simply overwritten, so callers must have freed or
  // detached it first.
  const int32_t n = CheckedElementCount(rows, cols);
  // Leaving before the type switch lets a 0 x 0 array of any tag through, which CopyArray needs to
  // copy mwNotSupplied. With elements, a tag that has no storage raises.
  if (n == 0) return;
  switch (type) {
    case mwTypeNumeric:
      if (n <= 4) {
        data = inlineBuffer;
        isInline = 1;
      } else {
        float* block = PoolNewArray<float>(static_cast<size_t>(n));
        if (!block) RaiseArrayError();
        data = block;
        isInline = 0;
      }
      // Must come after data is set, which tells it how many inline bytes are in use, and before
      // the first write to them.
      PoisonUnusedInlineBytes();
      if (zero) std::memset(data, 0, sizeof(float) * static_cast<size_t>(n));
      break;
    case mwTypeChar:
      if (n <= 4) {
        data = inlineBuffer;
        isInline = 1;
      } else {
        unsigned char* block = PoolNewArray<unsigned char>(static_cast<size_t>(n) + 1);
        if (!block) RaiseArrayError();
        data = block;
        isInline = 0;
      }
      PoisonUnusedInlineBytes();
      if (zero) std::memset(data, 0, static_cast<size_t>(n));
      // Written even when zero is false; CopyArray copies n + 1 bytes and so counts on every
      // character array with elements having it.
      Chars()[n] = 0;
      break;
    case mwTypeCell: {
      // The default constructor makes each cell an empty array, so the zero flag has nothing to do
      // here.
      _mwArray* cells = new _mwArray[static_cast<size_t>(n)];
      if (!cells) RaiseArrayError();
      data = cells;
      break;
    }
    default:
      RaiseArrayError();
  }
}

// The destructor of the local frees the storage at once. Rows and cols still give the old count
// while data is null, so callers must then reset the shape or allocate.
void _mwArray::FreeData() { DetachedStorage discard(*this); }

size_t _mwArray::InlineBytesInUse() const {
  // Tests the pointer because isInline is also 1 when nothing is allocated. Three characters use 4
  // bytes, three floats 12.
  if (data != inlineBuffer) return 0;
  const size_t n = static_cast<size_t>(Numel());
  const size_t bytes = type == mwTypeChar ? n + 1 : sizeof(float) * n;
  return std::min(bytes, sizeof inlineBuffer);
}

void _mwArray::PoisonUnusedInlineBytes() {
  MarkBytesInUse(inlineBuffer, sizeof inlineBuffer, InlineBytesInUse());
}

void _mwArray::Release() {
  // Has to run before type is reset, since the type decides whether the storage is destroyed as
  // cells or freed as bytes.
  FreeData();
  type = mwTypeEmpty;
  rows = 0;
  cols = 0;
  ReleaseLink();
  delete indexList;
  indexList = nullptr;
}

void _mwArray::ReleaseLink() {
  mwSubscriptLink* l = link;
  if (!l) return;
  link = nullptr;
  --l->refCount;
  if (l->owner == this) RemoveFromOwner(l);
  if (l->refCount <= 0) {
    // The link must leave its owner's list before it is deleted, or the owner would keep a
    // dangling pointer. With two holders, the first release leaves the link listed and the second
    // gets here.
    RemoveFromOwner(l);
    delete l;
  }
}

void _mwArray::Init(int r, int c, mwType t) {
  FreeData();
  ReleaseLink();
  delete indexList;
  indexList = nullptr;
  braced = 0;
  rows = r;
  cols = c;
  type = t;
  Allocate(true);
}

// These codes are one lower than the mwType tags: code 0 means mwTypeNumeric, which is 1.
void _mwArray::InitWithTypeCode(int r, int c, int typeCode) {
  switch (typeCode) {
    case 0:
      Init(r, c, mwTypeNumeric);
      break;
    case 1:
      Init(r, c, mwTypeChar);
      break;
    case 2:
      Init(r, c, mwTypeCell);
      break;
    default:
      RaiseArrayError();
  }
}

// --- Copy --------------------------------------------------------------------------------
void CopyArray(_mwArray& dst, const _mwArray& src) {
  if (&dst == &src) return;
  // When src is a nested cell of dst, Release then finds data null and frees nothing, so src stays
  // readable until this function returns, including its index list and link.
  DetachedStorage old(dst);
  dst.Release();
  dst.type = src.type;
  dst.rows = src.rows;
  dst.cols = src.cols;
  dst.Allocate(false);

  const int32_t n = dst.Numel();
  if (n && dst.data) {
    if (src.type == mwTypeNumeric) {
      std::memcpy(dst.data, src.data, sizeof(float) * static_cast<size_t>(n));
    } else if (src.type == mwTypeChar) {
      std::memcpy(dst.data, src.data, static_cast<size_t>(n) + 1);
    } else if (src.type == mwTypeCell) {
      for (int32_t k = 0; k < n; ++k) CopyArray(dst.Cells()[k], src.Cells()[k]);
    }
  }

  const mwIndexList* list = src.indexList;
  if (list && list->indices && list->ownerRows && list->ownerCols) {
    mwIndexList* copy = new mwIndexList;
    if (!copy) RaiseArrayError();
    dst.indexList = copy;
    copy->CopyFrom(*list);
  }

  mwSubscriptLink* l = src.link;
  // The first copy of a fresh reference takes a hold, raising the count from 1 to 2, and inherits
  // braced; a second copy finds fresh cleared and becomes a plain array. A link that src alone
  // holds on itself is spent without being shared.
  if (l && l->fresh) {
    l->fresh = false;
    if (!(l->owner == &src && l->refCount == 1)) {
      HoldLink(dst, l);
      dst.braced = src.braced;
      return;
    }
  }
  dst.braced = 0;
}

_mwArray MakeEmptyArray() { return _mwArray(); }

// --- Element access ---------------------------------------------------------------------
float _mwArray::ElementAt(int k) const {
  if (k < 0 || k >= Numel()) RaiseArrayError();
  if (type == mwTypeNumeric) return Floats()[k];
  // Code 200 reads as -56 here, while ElementAsInt returns 200.
  if (type == mwTypeChar) return static_cast<float>(static_cast<signed char>(Chars()[k]));
  RaiseArrayError();
}

int _mwArray::ElementAsInt(int k) const {
  if (k < 0 || k >= Numel()) RaiseArrayError();
  // Masking wraps values outside 0 to 255: 300.7 gives 44 and -1.5 gives 255.
  if (type == mwTypeNumeric) return TruncToInt(Floats()[k]) & 0xFF;
  if (type == mwTypeChar) return Chars()[k];
  RaiseArrayError();
}

void _mwArray::SetFloatElement(int k, float v) {
  if (type != mwTypeNumeric || k < 0 || k >= Numel()) RaiseArrayError();
  Floats()[k] = v;
}

void _mwArray::SetCharElement(int i, int j, int code) {
  const int k = i + j * rows;
  if (type != mwTypeChar || i < 0 || j < 0 || k >= Numel()) RaiseArrayError();
  Chars()[k] = static_cast<unsigned char>(code & 0xFF);
}

_mwArray _mwArray::CellAt(int k) const {
  if (type != mwTypeCell || k < 0 || k >= Numel()) RaiseArrayError();
  return Cells()[k];
}

void _mwArray::SetCellElement(int k, const _mwArray& v) {
  if (type != mwTypeCell || k < 0 || k >= Numel()) RaiseArrayError();
  AssignArray(Cells()[k], v);
}

float _mwArray::ScalarValue() const {
  // The type is checked before the count, so a 0 x 0 numeric array gives 0 but mwEmptyArray
  // raises.
  if (type != mwTypeNumeric && type != mwTypeChar) RaiseArrayError();
  if (Numel() == 0) return 0.0f;
  return ElementAt(0);
}

int _mwArray::Size(int dim) const {
  if (dim == 1) return rows;
  if (dim == 2) return cols;
  RaiseArrayError();
}

float _mwArray::MaxElement() const {
  const int32_t n = Numel();
  if (n == 0) return 0.0f;
  float best = ElementAt(0);
  for (int32_t k = 1; k < n; ++k) {
    const float v = ElementAt(k);
    // Comparisons with NaN are false, so a NaN in first place is returned, while a later one is
    // passed over: 5, NaN, 7 gives 7.
    if (v > best) best = v;
  }
  return best;
}
