/*
 * Links, orders and destroys list nodes between two sentinels. append, prepend and insert each
 * choose the node to go in front of and hand it to link, which does the pointer work and the
 * counting. The sentinels exist from a successful init until clear; outside that span the adding
 * methods reach link with a null position and set error to 1.
 */
#include "scenegraph/sg_list.h"

QVSG_LIST::~QVSG_LIST() { clear(); }

void QVSG_LIST::init(int32_t newMode, CompareFn newCompare, int32_t owns, DestroyFn destroyFn) {
  // Must come first: clear destroys the old elements by the old ownership settings, which the next
  // lines overwrite.
  clear();
  mode = newMode;
  compare = newCompare;
  ownsElements = owns;
  destroyElement = destroyFn;
  count = 0;
  error = 0;
  head = new QVSG_LISTNODE;
  tail = new QVSG_LISTNODE;
  if (head == nullptr || tail == nullptr) {
    delete head;
    delete tail;
    head = tail = nullptr;
    error = 1;
    return;
  }
  head->next = tail;
  tail->previous = head;
}

// On failure the element stays with the caller, even in an owning list. before must not be the
// head sentinel, whose previous is null.
QVSG_LISTNODE* QVSG_LIST::link(void* element, int32_t value, QVSG_LISTNODE* before) {
  if (before == nullptr) {
    error = 1;
    return nullptr;
  }
  QVSG_LISTNODE* node = new QVSG_LISTNODE;
  if (node == nullptr) {
    error = 1;
    return nullptr;
  }
  node->element = element;
  node->value = value;
  node->next = before;
  node->previous = before->previous;
  before->previous->next = node;
  before->previous = node;
  ++count;
  return node;
}

QVSG_LISTNODE* QVSG_LIST::append(void* element, int32_t value) {
  return link(element, value, tail);
}

QVSG_LISTNODE* QVSG_LIST::prepend(void* element, int32_t value) {
  return link(element, value, head != nullptr ? head->next : nullptr);
}

QVSG_LISTNODE* QVSG_LIST::insert(void* element, int32_t value) {
  if (mode != kOrdered || head == nullptr) return append(element, value);
  // With a comparator returning a - b and the list 9, 5, 2, a new 5 passes 9 (-4) and stops at the
  // old 5 (0), so it lands between them.
  QVSG_LISTNODE* n = head->next;
  while (n != tail && compare(element, n->element) < 0) n = n->next;
  return link(element, value, n);
}

void QVSG_LIST::destroy(void* element) {
  if (ownsElements != 1 || element == nullptr) return;
  if (destroyElement != nullptr) {
    destroyElement(element);
  } else {
    PoolRelease(element);
  }
}

// node must be an element node, since a sentinel lacks one neighbour.
QVSG_LISTNODE* QVSG_LIST::remove(QVSG_LISTNODE* node) {
  QVSG_LISTNODE* following = node->next;
  node->previous->next = node->next;
  node->next->previous = node->previous;
  --count;
  destroy(node->element);
  delete node;
  return following;
}

void QVSG_LIST::clear() {
  if (head != nullptr) {
    QVSG_LISTNODE* n = head->next;
    while (n != nullptr && n != tail) {
      QVSG_LISTNODE* following = n->next;
      destroy(n->element);
      delete n;
      n = following;
    }
  }
  delete head;
  delete tail;
  head = tail = nullptr;
  count = 0;
}
