// The zone surface of the 3D view: flat in the zone's colour, and while the zone is in manual
// mode a checkerboard of that colour and a half-grey version of it, laid on the plan (world x
// and y) from the model's corner. Cells are gridSize wide in units of 1/128 of a scene unit,
// so they grow as the camera moves away and stay readable.
// Uniforms from the material: color (vec4), manual (bool), gridSize (int), modelPosition (vec2).

void MAIN()
{
    BASE_COLOR = color;
}

void AMBIENT_LIGHT()
{
}

void DIRECTIONAL_LIGHT()
{
}

void POINT_LIGHT()
{
}

void SPOT_LIGHT()
{
}

void SPECULAR_LIGHT()
{
}

void IBL_PROBE()
{
}

void POST_PROCESS()
{
    vec4 result = color;
    if (manual) {
        float cell = float(max(gridSize, 1));
        vec2 mapped = (VAR_WORLD_POSITION.xy - modelPosition) * 128.0;
        if (mapped.x < 0.0)
            mapped.x -= cell;
        if (mapped.y < 0.0)
            mapped.y -= cell;
        int cellX = int(mapped.x / cell);
        int cellY = int(mapped.y / cell);
        // Parity by the low bit, which holds for negative cells too (% does not).
        if ((cellX & 1) == (cellY & 1))
            result = vec4(mix(color.rgb, vec3(0.1), 0.5), color.a);
    }
    COLOR_SUM = result;
}
