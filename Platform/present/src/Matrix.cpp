/*
 * Builds and combines 4x4 float matrices under the row-vector convention: a point is multiplied
 * from the left, translation sits in row 3, and in a product the left matrix acts first. The
 * builders fill the caller's matrix and return the same pointer so that calls can be nested. The
 * larger transforms are composed from the small ones through the multiply, and the last function
 * applies a finished matrix to a point.
 */
#include "Platform/present/D3DX9.h"

#include <cmath>
#include <cstring>

D3DXMATRIX D3DXMATRIX::operator*(const D3DXMATRIX& other) const
{
    D3DXMATRIX r;
    D3DXMatrixMultiply(&r, this, &other);
    return r;
}

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out)
{
    std::memset(out->m, 0, sizeof out->m);
    out->m[0][0] = out->m[1][1] = out->m[2][2] = out->m[3][3] = 1.0f;
    return out;
}

D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b)
{
    // The product is gathered in a local because out may be the same matrix as a or b; writing it
    // in place would overwrite elements still to be read.
    D3DXMATRIX r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a->m[i][0] * b->m[0][j] + a->m[i][1] * b->m[1][j] + a->m[i][2] * b->m[2][j] +
                        a->m[i][3] * b->m[3][j];
    *out = r;
    return out;
}

D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z)
{
    D3DXMatrixIdentity(out);
    // Row 3 is added unscaled to a point whose w is 1: with x = 5, the point (1, 2, 3) becomes (6,
    // 2, 3).
    out->m[3][0] = x;
    out->m[3][1] = y;
    out->m[3][2] = z;
    return out;
}

D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float x, float y, float z)
{
    std::memset(out->m, 0, sizeof out->m);
    out->m[0][0] = x;
    out->m[1][1] = y;
    out->m[2][2] = z;
    out->m[3][3] = 1.0f;
    return out;
}

D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* out, float angle)
{
    D3DXMatrixIdentity(out);
    // The angle is in radians. A quarter turn takes the y axis (0, 1, 0) to row 1, which is then
    // (0, 0, 1).
    const float c = std::cos(angle), s = std::sin(angle);
    out->m[1][1] = c;
    out->m[1][2] = s;
    out->m[2][1] = -s;
    out->m[2][2] = c;
    return out;
}

D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, float angle)
{
    D3DXMatrixIdentity(out);
    const float c = std::cos(angle), s = std::sin(angle);
    out->m[0][0] = c;
    // The signs are mirrored against the X and Z rotations, so that a positive quarter turn takes
    // z to x: row 2 becomes (1, 0, 0).
    out->m[0][2] = -s;
    out->m[2][0] = s;
    out->m[2][2] = c;
    return out;
}

D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, float angle)
{
    D3DXMatrixIdentity(out);
    const float c = std::cos(angle), s = std::sin(angle);
    out->m[0][0] = c;
    out->m[0][1] = s;
    out->m[1][0] = -s;
    out->m[1][1] = c;
    return out;
}

namespace
{
D3DXVECTOR3 Normalise(D3DXVECTOR3 v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // A zero vector is returned unchanged instead of being divided by zero.
    if (length > 0)
        v = {v.x / length, v.y / length, v.z / length};
    return v;
}
D3DXVECTOR3 Cross(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Dot(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
} // namespace

D3DXMATRIX* D3DXMatrixLookAtRH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at, const D3DXVECTOR3* up)
{
    // The z axis points from the target back to the eye, so the view looks down negative z. The
    // eye must differ from the target, and up must not be parallel to that axis, or a cross
    // product has no direction to give.
    const D3DXVECTOR3 z = Normalise({eye->x - at->x, eye->y - at->y, eye->z - at->z});
    const D3DXVECTOR3 x = Normalise(Cross(*up, z));
    // The cross product of two perpendicular unit vectors already has length one, so y needs no
    // normalising.
    const D3DXVECTOR3 y = Cross(z, x);
    D3DXMatrixIdentity(out);
    out->m[0][0] = x.x;
    out->m[1][0] = x.y;
    out->m[2][0] = x.z;
    out->m[0][1] = y.x;
    out->m[1][1] = y.y;
    out->m[2][1] = y.z;
    out->m[0][2] = z.x;
    out->m[1][2] = z.y;
    out->m[2][2] = z.z;
    // The axes stand in the columns, and these negated dots move the eye to the origin.
    out->m[3][0] = -Dot(x, *eye);
    out->m[3][1] = -Dot(y, *eye);
    out->m[3][2] = -Dot(z, *eye);
    return out;
}

D3DXMATRIX* D3DXMatrixPerspectiveRH(D3DXMATRIX* out, float width, float height, float zNear, float zFar)
{
    std::memset(out->m, 0, sizeof out->m);
    out->m[0][0] = 2.0f * zNear / width;
    out->m[1][1] = 2.0f * zNear / height;
    // Depth runs from 0 at zNear to 1 at zFar, after the division by w = -z that the -1 below sets
    // up. With planes 1 and 100, z = -100 gives (101.01 - 1.01) / 100 = 1.
    out->m[2][2] = zFar / (zNear - zFar);
    out->m[2][3] = -1.0f;
    out->m[3][2] = zNear * zFar / (zNear - zFar);
    return out;
}

D3DXMATRIX* D3DXMatrixTransformation2D(D3DXMATRIX* out, const D3DXVECTOR2* scalingCenter, float scalingRotation,
                                       const D3DXVECTOR2* scaling, const D3DXVECTOR2* rotationCenter, float rotation,
                                       const D3DXVECTOR2* translation)
{
    // M = Msc^-1 Msr^-1 Ms Msr Msc Mrc^-1 Mr Mrc Mt (row vectors).
    D3DXMATRIX m, step;
    D3DXMatrixIdentity(&m);
    const D3DXVECTOR2 sc = scalingCenter ? *scalingCenter : D3DXVECTOR2{};
    // Each optional part is skipped when absent, which equals multiplying by the identity.
    if (scaling)
    {
        D3DXMatrixTranslation(&step, -sc.x, -sc.y, 0);
        m = m * step;
        D3DXMatrixRotationZ(&step, -scalingRotation);
        m = m * step;
        D3DXMatrixScaling(&step, scaling->x, scaling->y, 1.0f);
        m = m * step;
        D3DXMatrixRotationZ(&step, scalingRotation);
        m = m * step;
        D3DXMatrixTranslation(&step, sc.x, sc.y, 0);
        m = m * step;
    }
    const D3DXVECTOR2 rc = rotationCenter ? *rotationCenter : D3DXVECTOR2{};
    if (rotation != 0)
    {
        // The centre is moved to the origin, turned about and moved back: a quarter turn around
        // (2, 0) takes (3, 0) through (1, 0) and (0, 1) to (2, 1).
        D3DXMatrixTranslation(&step, -rc.x, -rc.y, 0);
        m = m * step;
        D3DXMatrixRotationZ(&step, rotation);
        m = m * step;
        D3DXMatrixTranslation(&step, rc.x, rc.y, 0);
        m = m * step;
    }
    if (translation)
    {
        D3DXMatrixTranslation(&step, translation->x, translation->y, 0);
        m = m * step;
    }
    *out = m;
    return out;
}

D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m)
{
    const float x = v->x * m->m[0][0] + v->y * m->m[1][0] + v->z * m->m[2][0] + m->m[3][0];
    const float y = v->x * m->m[0][1] + v->y * m->m[1][1] + v->z * m->m[2][1] + m->m[3][1];
    const float z = v->x * m->m[0][2] + v->y * m->m[1][2] + v->z * m->m[2][2] + m->m[3][2];
    // For a matrix whose last column is 0, 0, 0, 1 this is 1 and the division changes nothing; a
    // projection needs it. All four sums are formed before the write, so out may be v.
    const float w = v->x * m->m[0][3] + v->y * m->m[1][3] + v->z * m->m[2][3] + m->m[3][3];
    *out = {x / w, y / w, z / w};
    return out;
}
