// The picture treatment kinds live with the interface's tables, where drawing reads them too.
export * from "../tables/treatmentKinds";
