/*
 * qvzep: turns photographs of a person's head into a textured 3D head model
 * (a QVH head file). This is the library's public C interface.
 */
#ifndef QVZEP_H
#define QVZEP_H

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif /* QVZEP_H */
