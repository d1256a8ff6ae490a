// _mwArray: the value type of the matrix-language arithmetic.
//
// A two-dimensional, column-major array of 32-bit floats, 8-bit character
// codes or nested arrays (a cell array). Subscripts are 1-based; every
// intermediate result is returned by value and every input passed by const
// reference; an omitted optional argument is passed as mwNotSupplied.
//
// Element (i, j), both 0-based, lies at linear position i + j * rows. Numeric
// and character arrays of at most 4 elements keep their elements inside the
// object. Copies are deep; the one thing a copy may share with its source is
// a freshly returned subscript reference's link (see CopyArray).
//
// A subscript reference (Subscript, CellSubscript) is an ordinary array whose
// elements were gathered from another array, its owner, and which remembers
// the owner positions; assigning to it writes into the owner (AssignArray).
// When an owner is destroyed every reference that names it stops naming it.
//
// Every failure raises CoreException ZEP_ERR_ARRAY_DIMENSION (29).
#pragma once

#include <cstdint>

#include "arraylib/mw_index_list.h"
#include "foundation/small_block_pool.h"

enum mwType : int32_t {
  mwTypeEmpty = 0,        // []: no elements whatever rows and cols say
  mwTypeNumeric = 1,      // 32-bit floats
  mwTypeChar = 2,         // 8-bit codes, read as signed numbers
  mwTypeCell = 3,         // nested arrays
  mwTypeNotSupplied = 4,  // the omitted-argument marker
  mwTypeReserved5 = 5,
  mwTypeReserved6 = 6,
  mwTypeColon = 7,  // the magic colon: every index of a dimension
};

class _mwArray;

// Shared by the arrays that hold it: the reference made by a subscript call
// and the copies that took it over.
struct mwSubscriptLink : public PoolObject {
  bool fresh = false;         // set when handed to the caller, spent by the first copy
  _mwArray* owner = nullptr;  // the subscripted array; null once it let go or died
  int32_t refCount = 0;       // arrays holding the link
  // The owner's list of links that name it, so that its destruction can
  // clear them.
  mwSubscriptLink* prevOfOwner = nullptr;
  mwSubscriptLink* nextOfOwner = nullptr;
};

class _mwArray : public PoolObject {
 public:
  // Empty array: type 0, 0 x 0.
  _mwArray();
  // 1 x n character array holding the text (heap storage of n + 1 bytes).
  _mwArray(const char* text);
  // Numeric rows x cols of zeros.
  _mwArray(int rows, int cols);
  // Zero-filled numeric (code 0), character (1) or cell (2); other codes raise.
  _mwArray(int rows, int cols, int typeCode);
  // Numeric rows x cols, the values copied in column-major order.
  _mwArray(int rows, int cols, const float* values);
  _mwArray(int rows, int cols, const int* values);
  // Numeric 1 x 1.
  _mwArray(float x);
  _mwArray(int n);
  _mwArray(const _mwArray& other);
  // Releases; references that name this array stop naming it.
  virtual ~_mwArray();

  // The assignment rule (AssignArray): a reference writes back into its
  // owner, any other array becomes a copy.
  _mwArray& operator=(const _mwArray& value);
  void Assign(const _mwArray& value);

  // --- Storage and life cycle -------------------------------------------
  // Storage for rows x cols elements of the array's type; zero clears it.
  void Allocate(bool zero);
  // Frees the element storage; type and shape stay.
  void FreeData();
  // FreeData, type 0 and 0 x 0, gives up the link, frees the index list.
  void Release();
  // Gives up this array's hold on its link.
  void ReleaseLink();
  // New shape and type with no link and no index list, zero-filled.
  void Init(int rows, int cols, mwType type);
  // Init with a type code: 0 numeric, 1 character, 2 cell.
  void InitWithTypeCode(int rows, int cols, int typeCode);

  // --- Element access (0-based positions) -------------------------------
  // Numeric value, or the signed code of a character element.
  float ElementAt(int k) const;
  float ElementAt(int i, int j) const { return ElementAt(i + j * rows); }
  // 8-bit code: a numeric element truncated toward zero, low 8 bits.
  int ElementAsInt(int k) const;
  int ElementAsInt(int i, int j) const { return ElementAsInt(i + j * rows); }
  // Numeric element = v.
  void SetElement(int k, int v) { SetFloatElement(k, static_cast<float>(v)); }
  void SetElement(int i, int j, int v) { SetFloatElement(i + j * rows, static_cast<float>(v)); }
  void SetFloatElement(int k, float v);
  void SetFloatElement(int i, int j, float v) { SetFloatElement(i + j * rows, v); }
  void SetCharElement(int i, int j, int code);
  // Of a cell: a copy of element k or (i, j).
  _mwArray CellAt(int k) const;
  _mwArray CellAt(int i, int j) const { return CellAt(i + j * rows); }
  // Of a cell: element k or (i, j) assigned v by the assignment rule.
  void SetCellElement(int k, const _mwArray& v);
  void SetCellElement(int i, int j, const _mwArray& v) { SetCellElement(i + j * rows, v); }
  // First element as float; raises for types other than numeric and
  // character; 0 when there is no element.
  float ScalarValue() const;
  // rows for 1, cols for 2; other dims raise.
  int Size(int dim) const;
  int Numel() const { return rows * cols; }
  // Largest element, replaced only by a strictly greater one; 0 when there
  // is no element.
  float MaxElement() const;

  // --- Predicates --------------------------------------------------------
  // Empty unless the colon, or rows, cols and type all non-zero.
  bool IsEmpty() const {
    return type != mwTypeColon && (rows == 0 || cols == 0 || type == mwTypeEmpty);
  }
  bool IsNotSupplied() const { return type == mwTypeNotSupplied; }
  bool IsChar() const { return type == mwTypeChar || type == mwTypeColon; }
  bool IsNumeric() const { return type == mwTypeNumeric; }
  bool IsCell() const { return type == mwTypeCell; }
  bool IsScalar() const { return rows == 1 && cols == 1; }
  bool IsNonScalar() const { return !IsEmpty() && !IsScalar(); }
  bool IsColon() const { return type == mwTypeColon; }

  // --- Subscripts ----------------------------------------------------------
  // Read-only A(I, J), A(index) and A{index}: a new plain array; this array
  // is never changed.
  _mwArray Extract(const _mwArray& I, const _mwArray& J) const;
  _mwArray Extract(const _mwArray& index) const;
  _mwArray ExtractContents(const _mwArray& index) const;
  // References A(I, J), A{I, J}, A(index), A{index}: this array is grown to
  // fit the subscripts and the result remembers where its elements live.
  _mwArray Subscript(const _mwArray& I, const _mwArray& J);
  _mwArray CellSubscript(const _mwArray& I, const _mwArray& J);
  _mwArray Subscript(const _mwArray& index);
  _mwArray CellSubscript(const _mwArray& index);

  // --- Comparisons (operators of the matrix language) ---------------------
  _mwArray GreaterThan(const _mwArray& B) const;
  _mwArray LessThan(const _mwArray& B) const;
  _mwArray Equals(const _mwArray& B) const;
  _mwArray NotEquals(const _mwArray& B) const;

  // Bytes of inlineBuffer that hold elements (and a character array's
  // terminating zero): none while the elements are elsewhere.
  size_t InlineBytesInUse() const;
  // Under AddressSanitizer the inline bytes past those in use are poisoned,
  // so that a read or write past the end of a small array is reported like
  // one past the end of a block.
  void PoisonUnusedInlineBytes();

  // Typed views of the element storage.
  float* Floats() { return static_cast<float*>(data); }
  const float* Floats() const { return static_cast<const float*>(data); }
  unsigned char* Chars() { return static_cast<unsigned char*>(data); }
  const unsigned char* Chars() const { return static_cast<const unsigned char*>(data); }
  _mwArray* Cells() { return static_cast<_mwArray*>(data); }
  const _mwArray* Cells() const { return static_cast<const _mwArray*>(data); }

  // --- Fields ---------------------------------------------------------------
  mwType type = mwTypeEmpty;
  int32_t rows = 0;
  int32_t cols = 0;
  void* data = nullptr;  // null while nothing is allocated
  alignas(float) unsigned char inlineBuffer[16] = {};
  uint8_t isInline = 1;                // numeric/character storage is inlineBuffer
  mwSubscriptLink* link = nullptr;     // the link this array holds
  mwIndexList* indexList = nullptr;    // owner positions of a reference
  uint8_t braced = 0;                  // made by (or took over) a brace subscript
  mwSubscriptLink* namedBy = nullptr;  // links whose owner is this array

  // For the constants that carry only a type tag.
  struct TagOnly {};
  constexpr _mwArray(TagOnly, mwType tag) : type(tag) {}
};

// The assignment primitive: dst released, then a deep copy of src; a fresh
// link of src is spent and, unless src is its owner's only holder, shared.
void CopyArray(_mwArray& dst, const _mwArray& src);
// The assignment rule behind operator= and Assign.
void AssignArray(_mwArray& dst, const _mwArray& value);
// The literal []: a new empty array.
_mwArray MakeEmptyArray();

// Process-wide constants; nothing changes them.
extern const _mwArray mwNotSupplied;  // type 4, 0 x 0: an omitted argument
extern const _mwArray mwReserved5;
extern const _mwArray mwReserved6;
extern const _mwArray mwZero;        // numeric 1 x 1 holding 0
extern const _mwArray mwOne;         // numeric 1 x 1 holding 1
extern const _mwArray mwEmptyArray;  // type 0, 0 x 0
